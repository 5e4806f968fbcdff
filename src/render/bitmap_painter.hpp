#pragma once
// Bitmaps: each definition becomes a cairo image surface (its pixels are already
// premultiplied ARGB32, cairo's own layout), made on first use, with halved copies made
// as a picture is first drawn small. Drawing from the copy nearest the drawn size keeps
// a shrunk picture smooth at the price of a plain bilinear filter.

#include <vector>

#include "cairo_handles.hpp"
#include "definition_cache.hpp"
#include "player/definitions.hpp"

namespace render {

struct BitmapLevel {
    int width = 0;
    int height = 0;
    CairoSurface surface;
    CairoPattern pattern;  // edges padded
};

struct BitmapSource {
    // levels[0] is the bitmap itself, each next one half as large (rounded up); empty
    // when the bitmap cannot be drawn.
    std::vector<BitmapLevel> levels;
};

// No levels when the size is not positive, the pixel count disagrees with it, or
// cairo cannot hold that size.
BitmapSource makeBitmapSource(const player::BitmapDef& def);

class BitmapPainter {
  public:
    // Keeps a reference to the movie, which must outlive the painter.
    explicit BitmapPainter(const player::MovieDef& movie);

    // The source of the movie's bitmap character `id`, for bitmap fills; null when
    // there is no such bitmap or it cannot be drawn.
    BitmapSource* sourceOf(player::CharacterId id);

    // The pattern to draw `source` with, where user space goes to device space through
    // `userToDevice` and to the bitmap's pixels through `userToBitmap`: the level that
    // suits the drawn size, its matrix and its filter set. Valid until the next call for
    // the same source; null when the bitmap cannot be drawn.
    static cairo_pattern_t* prepare(BitmapSource& source, const cairo_matrix_t& userToBitmap,
                                    const cairo_matrix_t& userToDevice);

    // Draws the bitmap with its top-left corner at the origin of `matrix`, which must be
    // invertible. With `coverage` only its box is filled, with the current source.
    void paint(cairo_t* cr, const player::BitmapDef& def, const cairo_matrix_t& matrix, double alpha,
               bool coverage);

  private:
    const player::MovieDef& movie_;
    DefinitionCache<player::BitmapDef, BitmapSource> sources_;
};

// Filtering for a picture whose pixels go to the device through `matrix`: none when
// they land one to one (or on whole multiples) on device pixels, where it would only
// blur; bilinear otherwise.
cairo_filter_t filterFor(const cairo_matrix_t& bitmapToDevice);

// How many times a picture drawn through `bitmapToDevice` may be halved and still be
// drawn at no less than its own size: 0 unless it is drawn below half size.
int halvingsFor(const cairo_matrix_t& bitmapToDevice);

}  // namespace render
