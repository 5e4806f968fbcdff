#pragma once
// Bitmaps: each definition becomes one cairo image surface (its pixels are already
// premultiplied ARGB32, cairo's own layout), made on first use.

#include "cairo_handles.hpp"
#include "definition_cache.hpp"
#include "player/definitions.hpp"

namespace render {

struct BitmapSource {
    CairoSurface surface;
    CairoPattern pattern;  // the surface in its own pixel space, edges padded
};

// Null surface and pattern when the size is not positive, the pixel count disagrees
// with it, or cairo cannot hold that size.
BitmapSource makeBitmapSource(const player::BitmapDef& def);

class BitmapPainter {
  public:
    // Keeps a reference to the movie, which must outlive the painter.
    explicit BitmapPainter(const player::MovieDef& movie);

    // The surface of the movie's bitmap character `id`, for bitmap fills; null when
    // there is no such bitmap or it cannot be drawn.
    cairo_surface_t* surfaceOf(player::CharacterId id);

    // Draws the bitmap with its top-left corner at the origin of `matrix`, which must be
    // invertible. With `coverage` only its box is filled, with the current source.
    void paint(cairo_t* cr, const player::BitmapDef& def, const cairo_matrix_t& matrix, double alpha,
               bool coverage);

  private:
    const player::MovieDef& movie_;
    DefinitionCache<player::BitmapDef, BitmapSource> sources_;
};

// Smoothing for a picture drawn through `matrix`: none when its pixels land one to one
// (or on whole multiples) on device pixels, where filtering would only blur.
cairo_filter_t filterFor(const cairo_matrix_t& matrix);

}  // namespace render
