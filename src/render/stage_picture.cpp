#include "stage_picture.hpp"

namespace render {

bool StagePicture::holds(const PixelBox& stage, bool opaque) const {
    return surface_ && holding_ && stage_ == stage && opaque_ == opaque;
}

bool StagePicture::make(const PixelBox& stage, bool opaque) {
    const cairo_format_t format = opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
    const bool sameSize =
        surface_ && stage_.width == stage.width && stage_.height == stage.height && opaque_ == opaque;
    if (!sameSize) {
        surface_.reset(cairo_image_surface_create(format, stage.width, stage.height));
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

CairoContext StagePicture::contextFor(const PixelBox& area) const {
    CairoContext cr(cairo_create(surface_.get()));
    cairo_rectangle(cr.get(), area.x, area.y, area.width, area.height);
    cairo_clip(cr.get());
    if (!opaque_) {
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr.get());
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_OVER);
    }
    return cr;
}

bool StagePicture::finish(cairo_t* cr) {
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        forget();
        return false;
    }
    return true;
}

void StagePicture::paintInto(cairo_t* cr, const PixelBox& area, cairo_operator_t op) const {
    if (!surface_ || !holding_) {
        return;
    }
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, area.x, area.y, area.width, area.height);
    cairo_set_operator(cr, op);
    CairoPattern picture(cairo_pattern_create_for_surface(surface_.get()));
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
