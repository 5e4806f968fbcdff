#pragma once
// Last step of a draw: compositing the kept picture of the stage onto the target.
//
// The renderer keeps one picture of the stage as it last drew it, in device pixels,
// and brings it up to date by drawing afresh only the areas the redraw plan names
// (background first, then the list clipped to each area), so that whatever did not
// change costs nothing to draw. The picture is then composited onto the target through
// the stage's pixels: with an opaque background over whole pixels it is kept without
// alpha and composited as a plain copy; otherwise it is kept over transparency and
// composited OVER what the target holds, which gives the same picture (to within
// rounding) since everything in it was drawn OVER, the cut edge of a stage off the
// pixel grid included.
//
// The picture is forgotten (and the next draw is of the whole stage) when its size or
// kind changes, or when cairo fails while drawing it. A picture set aside holds nothing
// but keeps its memory for the next one of its size.

#include <cairo.h>

#include <vector>

#include "cairo_handles.hpp"
#include "list_drawing.hpp"

namespace render {

class StagePicture {
  public:
    // Whether the picture holds the last frame drawn at these pixels, of this kind.
    bool holds(const PixelBox& stage, bool opaque) const;

    // Draws `areas` afresh, each through drawArea(cr, area) onto a context on the
    // picture whose device space is the target's, clipped to the area, the area already
    // cleared when the picture is not opaque. Makes the picture anew (and `areas` must
    // then cover the stage) when it does not hold these pixels. False when cairo cannot
    // make or draw it; the picture is then forgotten.
    template <typename DrawArea>
    bool update(const PixelBox& stage, bool opaque, const std::vector<PixelBox>& areas, DrawArea&& drawArea);

    // Composites the picture onto cr at the pixels it was drawn for; cr's state is left
    // as it was found.
    void composite(cairo_t* cr) const;

    // Puts the picture's pixels within `area` onto cr with `op`: SOURCE copies them,
    // OVER composites them over what is there.
    void paintInto(cairo_t* cr, const PixelBox& area, cairo_operator_t op) const;

    // Holds nothing from now on, but keeps its memory for the next picture of the same
    // size: a frame-sized picture touches megabytes of fresh memory when it is made,
    // which costs more than drawing it.
    void setAside() { holding_ = false; }
    // Makes the memory of a picture of these pixels and kind, and touches every page of
    // it, so that the first frame to draw one pays neither. Memory it already has of that
    // size and kind is kept, with whatever picture it holds; otherwise it holds nothing
    // after. False (and the picture forgotten) when cairo cannot make it; the first draw
    // then tries again.
    bool prepare(const PixelBox& stage, bool opaque);
    void forget() {
        surface_.reset();
        holding_ = false;
    }

  private:
    bool make(const PixelBox& stage, bool opaque);
    bool hasMemoryFor(const PixelBox& stage, bool opaque) const;
    CairoContext contextFor(const PixelBox& area) const;
    bool finish(cairo_t* cr);

    CairoSurface surface_;
    bool holding_ = false;
    PixelBox stage_;
    bool opaque_ = false;
};

template <typename DrawArea>
bool StagePicture::update(const PixelBox& stage, bool opaque, const std::vector<PixelBox>& areas,
                          DrawArea&& drawArea) {
    if (!holds(stage, opaque) && !make(stage, opaque)) {
        return false;
    }
    for (const PixelBox& area : areas) {
        CairoContext cr = contextFor(area);
        drawArea(cr.get(), area);
        if (!finish(cr.get())) {
            return false;
        }
    }
    return true;
}

}  // namespace render
