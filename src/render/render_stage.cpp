/*
 * Draws a stage into an Image at a given scale. It checks the scale, sizes the image from the
 * stage's sides, and has the StageRenderer draw on an ARGB32 cairo surface. It then copies the
 * pixels out row by row, leaving out the surface's row padding.
 */
#include <cairo.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "cairo_handles.hpp"
#include "stage_renderer.hpp"

namespace render {

namespace {

int side(double stagePixels, double scale) {
    const std::optional<int> pixels = stageImageSide(stagePixels, scale);
    if (!pixels) {
        // Throws when stageImageSide finds no size, so renderStage either gets a usable side or
        // stops.
        throw std::invalid_argument("a stage side of " + std::to_string(stagePixels) + " pixels at scale " +
                                    std::to_string(scale) + " gives no image from 1 to 32767 pixels");
    }
    return *pixels;
}

}  // namespace

std::optional<int> stageImageSide(double stagePixels, double scale) {
    constexpr double kLargestSide = 32767.0;  // cairo's image surfaces go no larger
    // Rounds to the nearest pixel: 550 stage pixels at scale 1.5 give 825, while a NaN or infinite
    // product fails the range test and gives no size.
    const double pixels = std::round(stagePixels * scale);
    if (!(pixels >= 1.0 && pixels <= kLargestSide)) {
        return std::nullopt;
    }
    return static_cast<int>(pixels);
}

Image renderStage(const StageRenderer& renderer, const player::Stage& stage, double scale) {
    // The negated comparison also turns away NaN.
    if (!(scale > 0.0) || !std::isfinite(scale)) {
        throw std::invalid_argument("scale " + std::to_string(scale) + " is not a finite number above 0");
    }
    Image image;
    image.width = side(stage.stageWidth(), scale);
    image.height = side(stage.stageHeight(), scale);
    CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height));
    CairoContext cr(cairo_create(surface.get()));
    // A context made on a failed surface carries the surface's error, so one status check covers
    // both.
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error(std::string("cannot make a ") + std::to_string(image.width) + " x " +
                                 std::to_string(image.height) +
                                 " image: " + cairo_status_to_string(cairo_status(cr.get())));
    }
    renderer.draw(cr.get(), stage, scale);
    // The context is destroyed before the surface is flushed and read, so all drawing has reached
    // the pixels.
    cr.reset();
    cairo_surface_flush(surface.get());

    const std::size_t width = static_cast<std::size_t>(image.width);
    // Sized to exactly width × height, the unpadded layout that writePng expects.
    image.pixels.resize(width * static_cast<std::size_t>(image.height));
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int row = 0; row < image.height; ++row) {
        std::memcpy(image.pixels.data() + static_cast<std::size_t>(row) * width,
                    data + static_cast<std::ptrdiff_t>(row) * stride, width * sizeof(std::uint32_t));
    }
    return image;
}

}  // namespace render
