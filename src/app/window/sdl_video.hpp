#pragma once
// SDL's video on a real display, for as long as it lives; SDL_Quit at the end shuts
// down whatever else was started after it.
//
// Without a display SDL would still start, on its "offscreen" driver, and play the game
// in a window no one can see. Unless a driver is chosen in SDL_VIDEODRIVER, the video
// counts as ready only with a display named in the environment (DISPLAY or
// WAYLAND_DISPLAY) and a driver that shows windows on a screen.

#include <string>
#include <string_view>

namespace app::window {

// Whether the environment names a display, or chooses a video driver (empty counts as
// unset). Null stands for an unset variable.
bool displayInEnvironment(const char* display, const char* waylandDisplay, const char* videoDriver);
// Whether SDL's driver of that name shows windows on a screen.
bool showsWindows(std::string_view driver);

class SdlVideo {
  public:
    SdlVideo();
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;
    ~SdlVideo();

    bool ready() const { return ready_; }
    // Why not, when not ready (SDL's message, or what is missing).
    const std::string& failure() const { return failure_; }

  private:
    bool ready_ = false;
    bool started_ = false;
    std::string failure_;
};

}  // namespace app::window
