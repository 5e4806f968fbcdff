#pragma once
// Second step of a draw: what must be drawn afresh.
//
// The areas where the picture may have changed, rounded out to whole device pixels and
// cut to the stage's pixels, are merged while one box around two costs little more
// than the two apart (so that a car and the clock it passes are one redraw, the car
// and a counter at the other end of the stage two). Each area is drawn afresh in the
// kept picture of the stage: the background and every object of the list that reaches
// into it, clipped to it. Where the areas cover most of the stage, or the whole picture
// changed, the whole stage is one area.

#include <vector>

#include "frame_changes.hpp"
#include "list_drawing.hpp"

namespace render {

// Fills `areas` with the boxes to draw afresh within `stage` (device pixels); none when
// nothing changed.
void planRedraw(const FrameChanges& changes, const PixelBox& stage, std::vector<PixelBox>& areas);

}  // namespace render
