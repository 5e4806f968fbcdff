/*
 * Free functions over a plain FramePacer value: startPacing makes one, frameDue and
 * millisecondsUntilDue only read it, and frameRan advances it after each loop the caller runs.
 */
#include "app/window/frame_pacer.hpp"

#include <algorithm>
#include <cmath>

namespace app::window {

namespace {

constexpr double kFallbackFrameRate = 24.0;
constexpr double kMaxFrameRate = 1000.0;

// Deadline of a frame counted from the anchor, floored to whole microseconds: at 24 fps frame 1 is
// anchor + 41666 and frame 24 exactly anchor + 1000000.
player::Microseconds deadlineOf(const FramePacer& pacer, long long frame) {
    return pacer.anchor +
           static_cast<player::Microseconds>(std::floor(static_cast<double>(frame) * 1e6 / pacer.frameRate));
}

}  // namespace

FramePacer startPacing(player::Microseconds now, double frameRate) {
    const bool usable = std::isfinite(frameRate) && frameRate > 0.0 && frameRate <= kMaxFrameRate;
    return {usable ? frameRate : kFallbackFrameRate, now, 0};
}

player::Microseconds nextDeadline(const FramePacer& pacer) {
    return deadlineOf(pacer, pacer.framesSinceAnchor + 1);
}

bool frameDue(const FramePacer& pacer, player::Microseconds now) {
    return now >= nextDeadline(pacer);
}

void frameRan(FramePacer& pacer, player::Microseconds now) {
    ++pacer.framesSinceAnchor;
    // When even the next deadline has already passed, the anchor moves to now, so the missed loops
    // are not run back to back.
    if (nextDeadline(pacer) <= now) {
        pacer.anchor = now;
        pacer.framesSinceAnchor = 0;
    }
}

int millisecondsUntilDue(const FramePacer& pacer, player::Microseconds now) {
    const player::Microseconds left = nextDeadline(pacer) - now;
    if (left <= 0) {
        return 0;
    }
    // At a very low frame rate the wait is taken in pieces that fit an int.
    return static_cast<int>(std::min<player::Microseconds>((left + 999) / 1000, 60'000));
}

}  // namespace app::window
