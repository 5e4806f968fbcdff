/*
 * Advances a virtual clock one loop at a time and plays either start-up or one frame-loop pass at
 * that clock time.
 */
#include "app/virtual_clock_game.hpp"

#include "app/session.hpp"

namespace app {

VirtualClockGame::VirtualClockGame(std::shared_ptr<const player::MovieDef> movie)
    : clock_(movie->frameRate), player_(makeGamePlayer(std::move(movie), clock_)) {}

// loop_ starts at -1, so the first call sets loop 0 and starts the player; the clock is always set
// before the player runs.
void VirtualClockGame::playNextLoop() {
    clock_.setLoop(++loop_);
    if (loop_ == 0) {
        player_->start();
    } else {
        player_->runLoop();
    }
}

}  // namespace app
