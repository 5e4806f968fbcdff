#pragma once
// The top of the display list, and what it tells of the loaded movie.

#include <cstdint>

#include "display_object_container.hpp"

namespace player {

// How much of the movie has arrived. A movie carried with the application is whole
// from the start; tests may set other counts.
struct LoaderInfo {
    std::uint32_t bytesLoaded = 0;
    std::uint32_t bytesTotal = 0;
};

class Stage : public DisplayObjectContainer {
  public:
    Stage(Player& player, double width, double height)
        : DisplayObjectContainer(player, DisplayKind::Stage), width_(width), height_(height) {}

    double stageWidth() const { return width_; }
    double stageHeight() const { return height_; }
    LoaderInfo& loaderInfo() { return loaderInfo_; }
    const LoaderInfo& loaderInfo() const { return loaderInfo_; }

  private:
    double width_;
    double height_;
    LoaderInfo loaderInfo_;
};

}  // namespace player
