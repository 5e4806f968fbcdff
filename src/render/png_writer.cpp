/*
 * Writes an Image of 32-bit pixels to a PNG file and returns what went wrong as text, or an empty
 * string on success. The pixels are copied row by row into an ARGB32 cairo surface. Cairo then
 * encodes the surface through writeToFile into a file opened here, so a failed write reports the
 * system's errno rather than cairo's own status.
 */
#include <cairo.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "cairo_handles.hpp"
#include "stage_renderer.hpp"

namespace render {

namespace {

struct CloseFile {
    // Deleter for the unique_ptr, so the file is closed on every return path.
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Where the PNG goes, with the system's reason for the first write that failed.
struct PngFile {
    std::FILE* file = nullptr;
    int failure = 0;  // errno of the first failed write
};

cairo_status_t writeToFile(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<PngFile*>(closure);
    if (std::fwrite(data, 1, length, out->file) != length) {
        // When fwrite leaves errno at zero, EIO is reported so the failure is never lost.
        out->failure = errno != 0 ? errno : EIO;
        return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string writePng(const Image& image, const std::string& path) {
    if (image.width <= 0 || image.height <= 0) {
        return "cannot write " + path + ": the image is empty";
    }
    const std::size_t width = static_cast<std::size_t>(image.width);
    // Pixels are stored row after row with no padding, so the count must be exactly width ×
    // height.
    if (image.pixels.size() != width * static_cast<std::size_t>(image.height)) {
        return "cannot write " + path + ": the image has " + std::to_string(image.pixels.size()) +
               " pixels, not " + std::to_string(image.width) + " x " + std::to_string(image.height);
    }
    CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        return "cannot write " + path + ": " + cairo_status_to_string(cairo_surface_status(surface.get()));
    }
    // The surface is flushed before its memory is written directly and marked dirty afterwards, as
    // cairo requires around direct access.
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    // The surface's stride may be wider than width × 4 bytes, so rows are copied one at a time.
    for (int row = 0; row < image.height; ++row) {
        std::memcpy(data + static_cast<std::ptrdiff_t>(row) * stride,
                    image.pixels.data() + static_cast<std::size_t>(row) * width,
                    width * sizeof(std::uint32_t));
    }
    cairo_surface_mark_dirty(surface.get());
    // The file is opened here rather than by cairo, which would give its own words
    // ("error while writing to output stream") for the system's reason.
    errno = 0;
    const std::unique_ptr<std::FILE, CloseFile> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        return "cannot write " + path + ": " + std::strerror(errno != 0 ? errno : EIO);
    }
    PngFile out{file.get(), 0};
    const cairo_status_t status = cairo_surface_write_to_png_stream(surface.get(), writeToFile, &out);
    // A failed write is reported with the system's reason, ahead of cairo's status.
    if (out.failure != 0) {
        return "cannot write " + path + ": " + std::strerror(out.failure);
    }
    if (status != CAIRO_STATUS_SUCCESS) {
        return "cannot write " + path + ": " + cairo_status_to_string(status);
    }
    errno = 0;
    // Bytes still buffered are written out here, so a failure to write them can show only now.
    if (std::fflush(file.get()) != 0) {
        return "cannot write " + path + ": " + std::strerror(errno != 0 ? errno : EIO);
    }
    return {};
}

}  // namespace render
