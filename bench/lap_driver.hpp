#pragma once
// A player driving laps of the game screen's track with the arrow pad, one finger: it
// steers for the next of a ring of points along the middle of the lane, speeds up on the
// straights, brakes in tight bends, and starts again from the win screen at once, so
// that the loops stay on the game screen. It reads where the car is and how fast it
// goes, as a player sees it, and acts only by touches.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "bench_fixtures.hpp"

namespace bench {

enum class DrivenLoop : std::uint8_t {
    OnGameScreen,
    RestartedAfterWin,  // the loop began on the win screen and the restart button was touched first
    StuckOnWinScreen,   // the restart button did not lead back to the game screen
};

struct LapDriver {
    std::size_t nextWaypoint = 0;
    std::optional<player::Point> heldArrow;  // where the finger is down
    std::int64_t touches = 0;                // fingers put down on the arrows so far
};

// The driver's touches for the next loop, then the loop.
DrivenLoop driveOneLoop(GameScreen& screen, LapDriver& driver);

}  // namespace bench
