#pragma once
// The class of the off-stage sound clip `sonidos` (character 74). It rests on frame 1;
// a jump to its label "colision" enters frame 2, whose timeline starts the crash sound,
// and the clip then falls back to frame 1 and rests there again. A jump in every frame
// keeps it off frame 1's script, so each such frame starts the sound once more.

#include "player/movie_clip.hpp"

namespace torvenil_fla {

class S_30 : public player::MovieClip {
  public:
    using player::MovieClip::MovieClip;
    void construct() override;

  private:
    void frame1();
};

}  // namespace torvenil_fla
