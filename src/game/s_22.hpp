#pragma once
// The class of the intro's slogan clip (character 54). Once the clip has played
// through, it loops its second half, frames 76 to 124, for as long as it stays on the
// display list; frame 125 is never drawn.

#include "player/movie_clip.hpp"

namespace torvenil_fla {

class S_22 : public player::MovieClip {
  public:
    using player::MovieClip::MovieClip;
    void construct() override;

  private:
    void frame125();
};

}  // namespace torvenil_fla
