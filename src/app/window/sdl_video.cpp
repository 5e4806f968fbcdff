/*
 * Starts SDL video in the constructor through three checks and records in failure_ the first one
 * that fails: a display or a chosen driver named in the environment, then SDL_Init, then a driver
 * that shows windows. started_ alone decides whether the destructor calls SDL_Quit.
 */
#include "app/window/sdl_video.hpp"

#include <SDL.h>

#include <cstdlib>

namespace app::window {

namespace {

bool isSet(const char* value) {
    return value != nullptr && value[0] != '\0';
}

}  // namespace

bool displayInEnvironment(const char* display, const char* waylandDisplay, const char* videoDriver) {
    return isSet(display) || isSet(waylandDisplay) || isSet(videoDriver);
}

bool showsWindows(std::string_view driver) {
    return driver != "offscreen" && driver != "dummy";
}

SdlVideo::SdlVideo() {
    const char* chosenDriver = std::getenv("SDL_VIDEODRIVER");
    if (!displayInEnvironment(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), chosenDriver)) {
        failure_ = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        return;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        failure_ = SDL_GetError();
        return;
    }
    // Set as soon as SDL_Init succeeds, so SDL_Quit still runs when the driver check below fails.
    started_ = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    // A driver chosen in SDL_VIDEODRIVER is accepted as it is, even offscreen or dummy; otherwise
    // a driver that shows no windows means the display named in the environment could not be used.
    if (!isSet(chosenDriver) && (driver == nullptr || !showsWindows(driver))) {
        failure_ = "the display named in the environment could not be opened";
        return;
    }
    ready_ = true;
}

SdlVideo::~SdlVideo() {
    if (started_) {
        SDL_Quit();
    }
}

}  // namespace app::window
