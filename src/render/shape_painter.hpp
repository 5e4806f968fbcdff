#pragma once
// Vector shapes. Each shape definition is turned once into cairo paths in the shape's
// own space (quadratic curves raised to cubics) with its gradient and bitmap fills as
// patterns and its gradients' colour tables; a draw only appends those paths under the
// object's matrix. Gradients are filled from their tables where that gives cairo's
// picture (gradient_fill.hpp), by cairo elsewhere.

#include <optional>
#include <vector>

#include "bitmap_painter.hpp"
#include "cairo_handles.hpp"
#include "definition_cache.hpp"
#include "fading_pictures.hpp"
#include "gradient_fill.hpp"
#include "player/definitions.hpp"

namespace render {

struct BuiltPath {
    std::vector<cairo_path_data_t> data;
    cairo_path_t path{};                 // a view of `data`
    const player::ShapePath* source;     // fill and line style
    CairoPattern fillPattern;            // gradient fills, for where the table cannot draw them
    GradientTable gradient;              // gradient fills at full opacity
    BitmapSource* fillBitmap = nullptr;  // bitmap fills: the picture and the way from the shape's space to it
    cairo_matrix_t shapeToBitmap{};
    // Around every point and control point, its stroke included; nothing for no points.
    std::optional<player::Rectangle> bounds;
};

struct BuiltShape {
    std::vector<BuiltPath> paths;
    // Around every point and control point, strokes included; nothing for an empty shape.
    std::optional<player::Rectangle> bounds;
};

class ShapePainter {
  public:
    // Keeps a reference to the bitmap painter, which draws bitmap fills.
    ShapePainter(const player::MovieDef& movie, BitmapPainter& bitmaps);

    // Draws the shape under `matrix`, which must be invertible, with every colour's
    // alpha multiplied by `alpha`; a path wholly outside cr's clip is passed over. With
    // `coverage` the filled areas and strokes are drawn with the current source, whatever
    // their colour. `boxClip`, when given, is cr's clip, one rectangle in device units
    // (not a mask's shape): faded parts may then be painted from their kept pictures.
    void paint(cairo_t* cr, const player::ShapeDef& def, const cairo_matrix_t& matrix, double alpha,
               bool coverage, const DeviceBox* boxClip = nullptr);

    // When the shape is a single filled path, clips to it (the way a mask of one shape
    // masks) and returns true; otherwise changes nothing and returns false.
    bool clipTo(cairo_t* cr, const player::ShapeDef& def, const cairo_matrix_t& matrix);

    std::optional<player::Rectangle> bounds(const player::ShapeDef& def);

    // The gradient fills' buffer made ahead (GradientFiller::makeBufferAhead).
    void makeFillBufferAhead() { gradients_.makeBufferAhead(); }

    // Where faded fills and strokes are painted from pictures kept at full opacity
    // (fading_pictures.hpp), shared with the other threads' painters; null (the start)
    // to draw every one directly.
    void paintFadesFrom(FadingPictures* pictures) { fading_ = pictures; }

  private:
    BuiltShape build(const player::ShapeDef& def) const;
    // The built shape, from the cache or into `once` for a definition of another movie.
    const BuiltShape& built(const player::ShapeDef& def, BuiltShape& once);

    // Appends the path under cr's current matrix, but for runs of it that stay beyond
    // the rows of cr's clip; `reach`: how far beyond its path a stroke reaches, in
    // device pixels.
    void appendPath(cairo_t* cr, const BuiltPath& path, double reach);
    // Fills the current path with the path's gradient, every stop's alpha multiplied by
    // `alpha`; `fading` when it is drawn at full opacity for a picture to be faded.
    void fillGradient(cairo_t* cr, const BuiltPath& path, double alpha, bool fading);
    // Fills the current path with the path's fill, every colour's alpha multiplied by
    // `alpha`; `fading` as for fillGradient.
    void fillPath(cairo_t* cr, const BuiltPath& path, const cairo_matrix_t& matrix, double alpha,
                  bool fading = false);
    // Paints the path's fill, or its stroke, from a kept picture at `alpha` but for the
    // pixels it names in `leftToDraw`; false when it is to be drawn directly.
    bool paintFaded(cairo_t* cr, const BuiltPath& path, const cairo_matrix_t& matrix,
                    const player::Rectangle& box, double alpha, bool stroke, const DeviceBox& clip,
                    FadingPictures::Slivers& leftToDraw);

    BitmapPainter& bitmaps_;
    GradientFiller gradients_;
    FadingPictures* fading_ = nullptr;
    std::vector<cairo_path_data_t> trimmed_;  // kept, so that trimming a path costs no allocation
    DefinitionCache<player::ShapeDef, BuiltShape> shapes_;
};

}  // namespace render
