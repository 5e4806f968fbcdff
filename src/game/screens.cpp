// The title screen (frame 300) and the win screen (frame 302), and the two buttons
// that lead from them to the game screen (frame 301).

#include "game/main_timeline.hpp"
#include "game/null_reference.hpp"
#include "player/listener.hpp"

namespace torvenil_fla {

void MainTimeline::frame300() {
    stop();
    use(empezarjuego, "empezarjuego")
        .addEventListener(player::MouseEvent::CLICK,
                          player::bindListener(this, &MainTimeline::empezadorjuego, "empezadorjuego"));
}

void MainTimeline::empezadorjuego(player::MouseEvent& /*event*/) {
    nextFrame();
}

void MainTimeline::frame302() {
    stop();
    use(reiniciador, "reiniciador")
        .addEventListener(player::MouseEvent::CLICK,
                          player::bindListener(this, &MainTimeline::empezador, "empezador"));
}

void MainTimeline::empezador(player::MouseEvent& /*event*/) {
    prevFrame();
}

}  // namespace torvenil_fla
