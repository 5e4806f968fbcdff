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

#include <vector>

#include "frame_changes.hpp"
#include "list_drawing.hpp"

namespace render {

// Fills `areas` with the bands to draw afresh within `stage` (device pixels), apart
// from one another; none when nothing changed.
void planRedraw(const FrameChanges& changes, const PixelBox& stage, std::vector<PixelBox>& areas);

}  // namespace render
