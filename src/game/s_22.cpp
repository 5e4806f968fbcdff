/*
 * Frame 125's script, registered at index 124, jumps back to frame 76.
 */
#include "game/s_22.hpp"

namespace torvenil_fla {

void S_22::construct() {
    addFrameScript({124, player::bindFrameScript(this, &S_22::frame125, "frame125")});
}

void S_22::frame125() {
    gotoAndPlay(76);
}

}  // namespace torvenil_fla
