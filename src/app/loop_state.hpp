#pragma once
// What the trace records of one loop, taken from the player and the game's main
// timeline once the loop is drawn. Plain values, so that the trace's formatting can be
// checked without a running movie.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "player/geometry.hpp"
#include "player/player.hpp"
#include "player/value.hpp"

namespace app {

struct CarState {
    double x = 0.0;
    double y = 0.0;
    double rotation = 0.0;
    player::Rectangle bounds;  // getRect against the stage
};

struct LoopState {
    std::int64_t loop = 0;
    double timeMs = 0.0;
    std::optional<int> mainFrame;  // null only before the movie has started
    bool playing = false;
    // The main timeline's state fields; null when the main timeline is not a
    // torvenil_fla.MainTimeline (a movie that does not link it).
    std::optional<player::Value> xx, yy, velocidad, controlpaso, evento, contador, a;
    std::optional<CarState> coche;
    std::optional<int> relojFrame;
    std::optional<int> sonidosFrame;
    std::optional<int> sloganFrame;
    std::optional<std::string> cajaContador;
    std::vector<std::string> enterFrame;  // the main timeline's ENTER_FRAME listeners, in calling order
    std::vector<std::uint32_t> timers;    // running interval timers
    std::vector<std::string> bound;       // the non-null stage-instance fields, in declared order
    std::vector<std::string> sounds;      // event sounds started since the previous record
    // Only when every loop is drawn as the window draws (--draw): the loop's drawing
    // time, 0 when skipped, and the time of one copy of a picture-sized buffer.
    std::optional<double> drawMicroseconds, copyMicroseconds;
};

// The slogan clip, while it stands on the main timeline at this depth.
constexpr int kSloganDepth = 3;
constexpr player::CharacterId kSloganCharacter = 54;

double loopTimeMs(std::int64_t loop, double frameRate);

LoopState captureLoopState(const player::Player& player, std::int64_t loop, std::vector<std::string> sounds);

}  // namespace app
