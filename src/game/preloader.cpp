// Frame 1 holds the timeline until the whole movie has arrived; the intro then plays
// with no code of its own.

#include "game/main_timeline.hpp"
#include "game/null_reference.hpp"
#include "player/listener.hpp"
#include "player/stage.hpp"

namespace torvenil_fla {

void MainTimeline::frame1() {
    stop();
    addEventListener(player::Event::ENTER_FRAME,
                     player::bindListener(this, &MainTimeline::loading, "loading"));
}

void MainTimeline::loading(player::Event& /*event*/) {
    // The counts are the stage's, read afresh for each of the two.
    const double bytesCargados = use(stage(), "stage").loaderInfo().bytesLoaded;
    const double bytesTotales = use(stage(), "stage").loaderInfo().bytesTotal;
    if (bytesCargados >= bytesTotales) {
        removeEventListener(player::Event::ENTER_FRAME,
                            player::bindListener(this, &MainTimeline::loading, "loading"));
        play();
    }
}

void MainTimeline::frame138() {}

}  // namespace torvenil_fla
