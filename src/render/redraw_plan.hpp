#pragma once
// Second step of a draw: what must be drawn afresh.
//
// The areas where the picture may have changed become bands of whole rows of the
// stage's device pixels, across its whole width: cairo measures exactly how much of a
// pixel a shape covers only where no side of the clip cuts the shape's edges within
// that row, so a clip narrower than the stage would draw the pixels beside its sides a
// little differently (up to 15/255 on the finish line's squares) from a draw of the
// whole stage, and the kept picture would drift from it. Cut between whole rows, every
// pixel is drawn exactly as the whole stage draws it.
//
// Bands are merged while one band around two costs little more than the two apart
// (the car and the clock it passes are one redraw, the car and a counter at the other
// end of the stage two). Each band is drawn afresh in the kept picture of the stage:
// the background and every object of the list that reaches into it, clipped to it.
// Where the bands cover most of the stage, or the whole picture changed, the whole
// stage is one band.
//
// The base: most of a screen lies under what moves (the track under the clock, the car
// and the trees), and some of it costs much to draw however little of it shows (the
// track's long outlines are worked out whole for every band). The run of units at the
// bottom of the list that have each drawn the same for a while is kept as a picture of
// its own, over the background, and a band is drawn afresh by copying the base's rows
// and drawing only the units above it. The base grows by drawing the units that have
// settled over it; when one of its units changes, or the whole picture does, it is
// drawn anew from the background up, or from a kept picture of its bottom unit over the
// background where that unit has not changed (the floor, in stage_renderer.cpp).
//
// The cover: the longest run of units above the base that have each drawn the same for
// a while (on the game screen the cones and trees over the car, under the arrow pad) is
// kept as a picture over transparency, and composited OVER in each band in its place
// among the units drawn there, which gives the same picture to within rounding. It is
// chosen when there is none and kept while its units stay the same and above the base;
// it does not grow, so that a unit over it that settles and then changes again (an
// arrow under a thumb) never costs it, but it gives way to a run of settled units at
// least twice as long (a cover chosen while only a few trees had settled would
// otherwise leave the others to be drawn in every band for as long as the screen lasts).

#include <vector>

#include "frame_changes.hpp"
#include "list_drawing.hpp"

namespace render {

// Fills `areas` with the bands to draw afresh within `stage` (device pixels), apart
// from one another; none when nothing changed.
void planRedraw(const FrameChanges& changes, const PixelBox& stage, std::vector<PixelBox>& areas);

class BasePlan {
  public:
    // What the base picture is to be given this frame: the units [drawFrom, drawTo) of
    // the list drawn over it, over the background first when `anew`.
    struct Step {
        bool anew = false;
        std::size_t drawFrom = 0;
        std::size_t drawTo = 0;
    };

    // From the frame just compared with the last one; `pictureHolds` says whether the
    // base picture still holds what this plan last gave it.
    Step plan(const FrameRecord& frame, const FrameChanges& changes, bool pictureHolds);
    // The number of units at the bottom of the list that the base holds.
    std::size_t units() const { return keys_.size(); }
    void forget() { keys_.clear(); }

  private:
    std::vector<const player::DisplayObject*> keys_;  // the units it holds, bottom up
};

class CoverPlan {
  public:
    // The units of this frame the cover holds, [first, last); none when first == last.
    struct Run {
        std::size_t first = 0;
        std::size_t last = 0;
        bool anew = false;  // to be drawn into the cover picture this frame
    };

    // From the frame just compared with the last one, with the base holding
    // `baseUnits` units; `pictureHolds` says whether the cover picture still holds what
    // this plan last gave it.
    Run plan(const FrameRecord& frame, const FrameChanges& changes, bool pictureHolds, std::size_t baseUnits);
    void forget() { keys_.clear(); }

  private:
    std::vector<const player::DisplayObject*> keys_;  // the units it holds, bottom up
};

}  // namespace render
