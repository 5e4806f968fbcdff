#include <cairo.h>

#include <cstring>

#include "cairo_handles.hpp"
#include "stage_renderer.hpp"

namespace render {

std::string writePng(const Image& image, const std::string& path) {
    if (image.width <= 0 || image.height <= 0) {
        return "cannot write " + path + ": the image is empty";
    }
    const std::size_t width = static_cast<std::size_t>(image.width);
    if (image.pixels.size() != width * static_cast<std::size_t>(image.height)) {
        return "cannot write " + path + ": the image has " + std::to_string(image.pixels.size()) +
               " pixels, not " + std::to_string(image.width) + " x " + std::to_string(image.height);
    }
    CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        return "cannot write " + path + ": " + cairo_status_to_string(cairo_surface_status(surface.get()));
    }
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int row = 0; row < image.height; ++row) {
        std::memcpy(data + static_cast<std::ptrdiff_t>(row) * stride,
                    image.pixels.data() + static_cast<std::size_t>(row) * width,
                    width * sizeof(std::uint32_t));
    }
    cairo_surface_mark_dirty(surface.get());
    const cairo_status_t status = cairo_surface_write_to_png(surface.get(), path.c_str());
    if (status != CAIRO_STATUS_SUCCESS) {
        return "cannot write " + path + ": " + cairo_status_to_string(status);
    }
    return {};
}

}  // namespace render
