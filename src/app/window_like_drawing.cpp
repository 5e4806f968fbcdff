#include "app/window_like_drawing.hpp"

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>

namespace app {

namespace {

using Clock = std::chrono::steady_clock;

double microsecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

int pictureSide(double stagePixels, double scale) {
    const std::optional<int> pixels = render::stageImageSide(stagePixels, scale);
    if (!pixels) {
        throw std::invalid_argument("a stage side of " + std::to_string(stagePixels) + " pixels at scale " +
                                    std::to_string(scale) + " gives no picture of 1 to 32767 pixels");
    }
    return *pixels;
}

}  // namespace

WindowLikeDrawing::WindowLikeDrawing(const player::MovieDef& movie, double scale,
                                     render::RenderOptions options)
    : renderer_(movie, options),
      scale_(scale),
      width_(pictureSide(movie.width, scale)),
      height_(pictureSide(movie.height, scale)),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_)) {
    if (cairo_surface_status(surface_.get()) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("cannot make a " + std::to_string(width_) + " x " + std::to_string(height_) +
                                 " picture: " + cairo_status_to_string(cairo_surface_status(surface_.get())));
    }
    // The window's picture is made when the window is: its first use of fresh pages is
    // no loop's cost, nor is what the renderer makes ahead for this size.
    clearToBlack();
    renderer_.prepare(movie.width, movie.height, scale_);
    // Touched once here, so that no timed copy pays for the first use of its pages.
    yardstick_.assign(static_cast<std::size_t>(cairo_image_surface_get_stride(surface_.get())) *
                          static_cast<std::size_t>(height_),
                      0);
}

LoopDrawTime WindowLikeDrawing::drawLoop(const player::Stage& stage) {
    LoopDrawTime time;
    if (!renderer_.drawsAsLastTime(stage, scale_)) {
        const Clock::time_point start = Clock::now();
        // The window clears its texture before each draw: the stage may leave its last
        // column or row partly uncovered.
        clearToBlack();
        render::CairoContext cr(cairo_create(surface_.get()));
        renderer_.draw(cr.get(), stage, scale_);
        cr.reset();
        cairo_surface_flush(surface_.get());
        time.drawMicroseconds = microsecondsSince(start);
    }
    const Clock::time_point start = Clock::now();
    std::memcpy(yardstick_.data(), cairo_image_surface_get_data(surface_.get()), yardstick_.size());
    time.copyMicroseconds = microsecondsSince(start);
    return time;
}

void WindowLikeDrawing::clearToBlack() {
    render::CairoContext cr(cairo_create(surface_.get()));
    cairo_set_source_rgb(cr.get(), 0.0, 0.0, 0.0);
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr.get());
}

const std::uint32_t* WindowLikeDrawing::row(int y) const {
    const unsigned char* data = cairo_image_surface_get_data(surface_.get());
    const int stride = cairo_image_surface_get_stride(surface_.get());
    return reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
}

render::Image WindowLikeDrawing::picture() const {
    render::Image image;
    image.width = width_;
    image.height = height_;
    image.pixels.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    for (int y = 0; y < height_; ++y) {
        std::memcpy(image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_),
                    row(y), static_cast<std::size_t>(width_) * sizeof(std::uint32_t));
    }
    return image;
}

}  // namespace app
