#pragma once
// When the window runs the next frame loop. Loops fall due at whole-microsecond
// deadlines counted from an anchor: deadline k is anchor + k × 1,000,000 / rate, cut to
// whole microseconds, so that at 24 frames per second every 24 loops take exactly one
// second. One loop runs per deadline. A loop run so late that the next deadline has
// already passed does not make the missed loops up: the deadlines are counted afresh
// from that loop.

#include "player/clock.hpp"

namespace app::window {

struct FramePacer {
    double frameRate = 24.0;
    player::Microseconds anchor = 0;
    long long framesSinceAnchor = 0;
};

// Pacing for a loop run at `now`: the next loop falls due one period later. A frame
// rate that is not a number above 0 (or is absurdly high) paces at 24 frames per second.
FramePacer startPacing(player::Microseconds now, double frameRate);

player::Microseconds nextDeadline(const FramePacer& pacer);
bool frameDue(const FramePacer& pacer, player::Microseconds now);
// Records the loop that fell due and was started at `now`.
void frameRan(FramePacer& pacer, player::Microseconds now);
// Whole milliseconds to sleep until the next deadline, rounded up so that the wait
// never ends before it; 0 when the loop is already due.
int millisecondsUntilDue(const FramePacer& pacer, player::Microseconds now);

}  // namespace app::window
