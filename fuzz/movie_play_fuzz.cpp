// Plays whatever movie the loader accepts, with the game's classes to link to: start-up, then
// loops of the frame loop with touches between them. Nothing may crash, hang or be undefined
// behaviour, whatever the movie holds.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <variant>

#include "content/movie_loader.hpp"
#include "game/main_timeline.hpp"
#include "player/clock.hpp"
#include "player/player.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const content::MovieOrError loaded =
        content::parseMovie(text, "fuzz.json", "/fuzz-movie-folder", content::SoundFileCheck::Skipped);
    const auto* movie = std::get_if<std::shared_ptr<player::MovieDef>>(&loaded);
    if (movie == nullptr) {
        return 0;
    }
    player::ClassRegistry classes;
    torvenil_fla::registerClasses(classes);
    player::VirtualClock clock((*movie)->frameRate);
    player::Player player(*movie, std::move(classes), clock);
    player.start();
    constexpr int kLoops = 48;
    for (int loop = 1; loop <= kLoops; ++loop) {
        clock.setLoop(loop);
        player.runLoop();
        // Taps spread over the stage, a press held over a loop, and a second finger.
        const double x = (loop * 37) % 320;
        const double y = (loop * 53) % 480;
        player.pointerDown(0, x, y);
        player.pointerDown(1, y, x);
        player.pointerMove(0, x + 3, y - 2);
        if (loop % 3 != 0) {
            player.pointerUp(0, x, y);
        }
        player.pointerUp(1, y, x);
    }
    return 0;
}
