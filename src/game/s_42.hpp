#pragma once
// The class of the clock clip `reloj` (character 112). Frames 1 to 23 are the clock
// loop and 26 to 47 the time-out loop; the scripts of frames 24 and 48 close each loop
// before those frames are drawn. The lap counter moves the clip between the loops.

#include "player/movie_clip.hpp"

namespace torvenil_fla {

class S_42 : public player::MovieClip {
  public:
    using player::MovieClip::MovieClip;
    void construct() override;

  private:
    void frame24();
    void frame48();
};

}  // namespace torvenil_fla
