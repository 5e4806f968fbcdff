#pragma once
// Whether drawing on a surface lands on its pixels one for one.

#include <cairo.h>

#include <cmath>

namespace render {

// An image surface at one device unit a pixel, offset by whole pixels: a device pixel
// is one of its pixels, so its memory can be worked on row by row.
inline bool imageOnPixelGrid(cairo_surface_t* surface) {
    if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) {
        return false;
    }
    double scaleX = 0.0;
    double scaleY = 0.0;
    cairo_surface_get_device_scale(surface, &scaleX, &scaleY);
    double offsetX = 0.0;
    double offsetY = 0.0;
    cairo_surface_get_device_offset(surface, &offsetX, &offsetY);
    return scaleX == 1.0 && scaleY == 1.0 && offsetX == std::floor(offsetX) && offsetY == std::floor(offsetY);
}

}  // namespace render
