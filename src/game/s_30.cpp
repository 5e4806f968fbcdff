#include "game/s_30.hpp"

namespace torvenil_fla {

// The clip stands on frame 1 when constructed, so this registration also queues frame1
// for the current frame: a new clip is at rest before it is first drawn.
void S_30::construct() {
    addFrameScript({0, player::bindFrameScript(this, &S_30::frame1, "frame1")});
}

void S_30::frame1() {
    stop();
}

}  // namespace torvenil_fla
