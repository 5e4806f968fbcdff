#pragma once
// The game's movie played on a virtual clock, as the headless runner plays it and as the
// soak tests and benchmarks play it in one process: loop 0 is start-up, loop k one pass of
// the frame loop at k / frame rate seconds (whole microseconds, so that every 24 loops of
// a 24 fps movie are exactly one second), whatever the real time.

#include <cstdint>
#include <memory>

#include "player/clock.hpp"
#include "player/definitions.hpp"
#include "player/player.hpp"

namespace app {

class VirtualClockGame {
  public:
    // A player for the movie with the game's classes; nothing plays before the first loop.
    explicit VirtualClockGame(std::shared_ptr<const player::MovieDef> movie);
    VirtualClockGame(const VirtualClockGame&) = delete;
    VirtualClockGame& operator=(const VirtualClockGame&) = delete;

    // Plays the next loop: start-up on the first call, one pass of the frame loop after.
    void playNextLoop();
    // The loop played last; -1 before the first.
    std::int64_t loop() const { return loop_; }

    player::Player& player() { return *player_; }
    const player::Player& player() const { return *player_; }

  private:
    player::VirtualClock clock_;  // before the player, which keeps a reference to it
    std::unique_ptr<player::Player> player_;
    std::int64_t loop_ = -1;
};

}  // namespace app
