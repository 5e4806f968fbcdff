/*
 * The scripts at indexes 23 and 47 (frames 24 and 48) jump back to frames 1 and 26.
 */
#include "game/s_42.hpp"

namespace torvenil_fla {

void S_42::construct() {
    addFrameScript({23, player::bindFrameScript(this, &S_42::frame24, "frame24"),  //
                    47, player::bindFrameScript(this, &S_42::frame48, "frame48")});
}

void S_42::frame24() {
    gotoAndPlay(1);
}

void S_42::frame48() {
    gotoAndPlay(26);
}

}  // namespace torvenil_fla
