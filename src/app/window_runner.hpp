#pragma once
// The window front end: plays the game in an SDL2 window with touch, mouse and sound,
// pacing the frame loop on the wall clock until the window is closed.

#include <filesystem>

namespace app {

struct WindowOptions {
    std::filesystem::path content;  // the movie file; main has already resolved folders and the default
    double scale = 0.0;             // 0: fit the screen
    bool mute = false;
};

// Load the movie with loadGameMovie(options.content) and make the player with
// makeGamePlayer (session.hpp). Returns the program's exit status: 0 when the window was closed, 2 when the
// movie could not be loaded or names a stand-in font that is not installed (its message on stderr), 1 when
// there is no display or the window could not be opened (one line on stderr). Without an audio device, or
// with `mute`, the game plays silent after one line on stderr saying so. The audio device is closed while
// no sound plays; should it not open again, the sounds are dropped after one line on stderr until it does.
int runWindow(const WindowOptions& options);

}  // namespace app
