#include "stage_picture.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace render {

namespace {

// Below this, drawing on one thread costs less than sharing the draw out (see update).
constexpr double kDrawHereBelowMicroseconds = 600.0;

constexpr std::size_t kLargePage = std::size_t{2} << 20;
cairo_user_data_key_t pixelsKey;

// An image surface whose pixels lie in memory the system is asked to back with large
// pages: a frame-sized picture is otherwise thousands of small pages, each taken on its
// first touch, which on the first frame of a large window costs more than drawing it.
// The pixels start undefined: a picture is drawn whole when it is made. Falls back to
// cairo's own allocation wherever that cannot be done.
CairoSurface pictureSurface(cairo_format_t format, int width, int height) {
    const int stride = cairo_format_stride_for_width(format, width);
    const std::size_t bytes =
        stride > 0 ? static_cast<std::size_t>(stride) * static_cast<std::size_t>(height) : 0;
    if (bytes < kLargePage) {
        return CairoSurface(cairo_image_surface_create(format, width, height));
    }
    const std::size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    void* pixels = std::aligned_alloc(kLargePage, rounded);
    if (pixels == nullptr) {
        return CairoSurface(cairo_image_surface_create(format, width, height));
    }
#ifdef MADV_HUGEPAGE
    madvise(pixels, rounded, MADV_HUGEPAGE);  // advice only: refused, it changes nothing but speed
#endif
    CairoSurface surface(cairo_image_surface_create_for_data(static_cast<unsigned char*>(pixels), format,
                                                             width, height, stride));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(surface.get(), &pixelsKey, pixels, std::free) != CAIRO_STATUS_SUCCESS) {
        surface.reset();
        std::free(pixels);
        return CairoSurface(cairo_image_surface_create(format, width, height));
    }
    return surface;
}

}  // namespace

bool StagePicture::holds(const PixelBox& stage, bool opaque) const {
    return surface_ && holding_ && stage_ == stage && opaque_ == opaque;
}

bool StagePicture::hasMemoryFor(const PixelBox& stage, bool opaque) const {
    return surface_ && stage_.width == stage.width && stage_.height == stage.height && opaque_ == opaque;
}

bool StagePicture::make(const PixelBox& stage, bool opaque) {
    const cairo_format_t format = opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
    if (!hasMemoryFor(stage, opaque)) {
        surface_ = pictureSurface(format, stage.width, stage.height);
    }
    if (cairo_surface_status(surface_.get()) != CAIRO_STATUS_SUCCESS) {
        forget();
        return false;
    }
    // Drawing at the target's device pixels lands in the picture's own.
    cairo_surface_set_device_offset(surface_.get(), -stage.x, -stage.y);
    stage_ = stage;
    opaque_ = opaque;
    holding_ = true;
    return true;
}

bool StagePicture::prepare(const PixelBox& stage, bool opaque) {
    if (hasMemoryFor(stage, opaque)) {
        return true;
    }
    if (!make(stage, opaque)) {
        return false;
    }
    holding_ = false;
    cairo_surface_flush(surface_.get());
    unsigned char* pixels = cairo_image_surface_get_data(surface_.get());
    const std::size_t bytes = static_cast<std::size_t>(cairo_image_surface_get_stride(surface_.get())) *
                              static_cast<std::size_t>(cairo_image_surface_get_height(surface_.get()));
    if (pixels != nullptr) {
        std::memset(pixels, 0, bytes);
    }
    cairo_surface_mark_dirty(surface_.get());
    return true;
}

CairoSurface StagePicture::rowsOf(const PixelBox& area) const {
    const int stride = cairo_image_surface_get_stride(surface_.get());
    unsigned char* pixels = cairo_image_surface_get_data(surface_.get()) +
                            static_cast<std::ptrdiff_t>(area.y - stage_.y) * stride;
    CairoSurface rows(cairo_image_surface_create_for_data(
        pixels, cairo_image_surface_get_format(surface_.get()), stage_.width, area.height, stride));
    cairo_surface_set_device_offset(rows.get(), -stage_.x, -area.y);
    return rows;
}

bool StagePicture::drawStripOn(const PixelBox& strip, int worker, const DrawStrip& drawStrip) const {
    const CairoSurface rows = rowsOf(strip);
    CairoContext cr(cairo_create(rows.get()));
    cairo_rectangle(cr.get(), strip.x, strip.y, strip.width, strip.height);
    cairo_clip(cr.get());
    if (!opaque_) {
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr.get());
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_OVER);
    }
    drawStrip(cr.get(), strip, worker);
    return cairo_status(cr.get()) == CAIRO_STATUS_SUCCESS;
}

bool StagePicture::update(const PixelBox& stage, bool opaque, const std::vector<PixelBox>& areas,
                          DrawWorkers& workers, const DrawStrip& drawStrip) {
    if (!holds(stage, opaque) && !make(stage, opaque)) {
        return false;
    }
    plan_.setPicture(stage.y, stage.height);
    plan_.cut(areas, workers.count(), strips_);
    stripDrawn_.assign(strips_.size(), 0);
    stripMicroseconds_.assign(strips_.size(), 0.0);
    cairo_surface_flush(surface_.get());
    const auto drawOne = [&](std::size_t index, int worker) {
        const auto start = std::chrono::steady_clock::now();
        stripDrawn_[index] = drawStripOn(strips_[index], worker, drawStrip) ? 1 : 0;
        stripMicroseconds_[index] =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    };
    // Waking the other threads and waiting for the last of them can cost more than a
    // small draw: one a sleeping thread takes up late (on a busy machine, milliseconds
    // late) holds the frame back. A draw the last times say is that small is drawn here.
    const std::optional<double> expected = plan_.expectedMicroseconds(areas);
    const bool here = expected && *expected < kDrawHereBelowMicroseconds;
    try {
        if (here) {
            for (std::size_t index = 0; index < strips_.size(); ++index) {
                drawOne(index, 0);
            }
        } else {
            workers.run(strips_.size(), drawOne);
        }
    } catch (...) {
        forget();
        throw;
    }
    cairo_surface_mark_dirty(surface_.get());
    for (std::size_t index = 0; index < strips_.size(); ++index) {
        plan_.learn(strips_[index], stripMicroseconds_[index]);
    }
    if (std::find(stripDrawn_.begin(), stripDrawn_.end(), 0) != stripDrawn_.end()) {
        forget();
        return false;
    }
    return true;
}

void StagePicture::paintInto(cairo_t* cr, const PixelBox& area, cairo_operator_t op) const {
    if (!surface_ || !holding_) {
        return;
    }
    const CairoSurface rows = rowsOf(area);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, area.x, area.y, area.width, area.height);
    cairo_set_operator(cr, op);
    CairoPattern picture(cairo_pattern_create_for_surface(rows.get()));
    cairo_pattern_set_filter(picture.get(), CAIRO_FILTER_NEAREST);
    cairo_set_source(cr, picture.get());
    cairo_fill(cr);
    cairo_restore(cr);
}

void StagePicture::composite(cairo_t* cr) const {
    if (!surface_ || !holding_) {
        return;
    }
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, stage_.x, stage_.y, stage_.width, stage_.height);
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    // The picture's device offset puts its pixels where they were drawn.
    CairoPattern picture(cairo_pattern_create_for_surface(surface_.get()));
    cairo_pattern_set_filter(picture.get(), CAIRO_FILTER_NEAREST);
    cairo_set_source(cr, picture.get());
    cairo_paint(cr);
    cairo_restore(cr);
}

}  // namespace render
