#pragma once
// What the stage shows, recorded so that the window can tell whether a frame would
// draw exactly what the last one drew and skip drawing it. The title screen stands
// still while invisible clips go on playing under it; redrawing it 24 times a second
// would cost far more than the game itself.
//
// The record holds what the stage renderer reads: every object it would draw (visible,
// with an alpha that does not come to 0) with its address, kind, depth, clip depth,
// matrix and alpha, a leaf's definition, the look a button shows and the text a field
// holds; masks are recorded whole, whatever their visibility and alpha. Two equal
// records draw the same picture. A change the record does not hold would leave a stale
// picture on the screen until the next change, so anything the renderer comes to read
// must be recorded here too.

#include <cstdint>
#include <string>
#include <vector>

#include "player/stage.hpp"

namespace app::window {

struct StagePicture {
    std::vector<std::uint64_t> words;
    std::vector<std::string> texts;
    friend bool operator==(const StagePicture&, const StagePicture&) = default;
};

// Fills `picture` with the stage's record, reusing its storage.
void recordStagePicture(const player::Stage& stage, StagePicture& picture);

}  // namespace app::window
