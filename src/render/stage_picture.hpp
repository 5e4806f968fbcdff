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
// An area of many rows is drawn as strips of whole rows (cut by strip_plan.hpp, which
// learns from each draw how long the rows take) on several threads at once
// (draw_workers.hpp), each strip through a surface of its own over the picture's rows,
// so that no cairo object is shared between threads; cut between whole rows, every
// pixel is drawn as a draw of the whole area would draw it (redraw_plan.hpp).
//
// The picture is forgotten (and the next draw is of the whole stage) when its size or
// kind changes, or when cairo fails while drawing it. A picture set aside holds nothing
// but keeps its memory for the next one of its size.

#include <cairo.h>

#include <functional>
#include <vector>

#include "cairo_handles.hpp"
#include "draw_workers.hpp"
#include "list_drawing.hpp"
#include "strip_plan.hpp"

namespace render {

class StagePicture {
  public:
    // Whether the picture holds the last frame drawn at these pixels, of this kind.
    bool holds(const PixelBox& stage, bool opaque) const;

    // Draws one strip: onto cr, whose device space is the target's, clipped to `strip`
    // (already cleared when the picture is not opaque), with what belongs to `worker`.
    using DrawStrip = std::function<void(cairo_t* cr, const PixelBox& strip, int worker)>;

    // Draws `areas` afresh, each as strips of rows through drawStrip, shared among
    // `workers`. Makes the picture anew (and `areas` must then cover the stage) when it
    // does not hold these pixels. False when cairo cannot make or draw it; the picture is
    // then forgotten. Throws what drawStrip throws (the picture is then forgotten too).
    bool update(const PixelBox& stage, bool opaque, const std::vector<PixelBox>& areas, DrawWorkers& workers,
                const DrawStrip& drawStrip);

    // Composites the picture onto cr at the pixels it was drawn for; cr's state is left
    // as it was found.
    void composite(cairo_t* cr) const;

    // Puts the picture's pixels within `area` onto cr with `op`: SOURCE copies them,
    // OVER composites them over what is there. Safe from several threads at once.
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
    // A surface of the picture's own over the rows of `area`, at the target's device
    // pixels; drawing on it or reading it shares no cairo object with another thread.
    CairoSurface rowsOf(const PixelBox& area) const;
    bool drawStripOn(const PixelBox& strip, int worker, const DrawStrip& drawStrip) const;

    CairoSurface surface_;
    std::vector<PixelBox> strips_;  // kept, so that a draw costs no allocation
    std::vector<unsigned char> stripDrawn_;
    std::vector<double> stripMicroseconds_;
    StripPlan plan_;
    bool holding_ = false;
    PixelBox stage_;
    bool opaque_ = false;
};

}  // namespace render
