// Frame 301, the game screen: every entry (from the title screen, or back from the win
// screen) puts the driving state back to its start, wires the arrow buttons placed by
// this entry, registers the per-frame handlers and starts a new lap counter.

#include "game/main_timeline.hpp"
#include "game/null_reference.hpp"
#include "player/listener.hpp"
#include "player/player.hpp"

namespace torvenil_fla {

void MainTimeline::frame301() {
    using player::bindListener;
    using player::MouseEvent;

    stop();
    velocidad = 0;
    controlpaso = 0;
    evento = double();  // a fresh Number, which is 0
    evento = 0;
    // A missing arrow button ends the set-up at that button: no later listener, no timer.
    use(bArriba, "bArriba")
        .addEventListener(MouseEvent::MOUSE_DOWN,
                          bindListener(this, &MainTimeline::moverArriba, "moverArriba"));
    use(bAbajo, "bAbajo")
        .addEventListener(MouseEvent::MOUSE_DOWN,
                          bindListener(this, &MainTimeline::moverAbajo, "moverAbajo"));
    use(bDerecha, "bDerecha")
        .addEventListener(MouseEvent::MOUSE_DOWN,
                          bindListener(this, &MainTimeline::moverDerecha, "moverDerecha"));
    use(bIzquierda, "bIzquierda")
        .addEventListener(MouseEvent::MOUSE_DOWN,
                          bindListener(this, &MainTimeline::moverIzquierda, "moverIzquierda"));
    use(bArriba, "bArriba")
        .addEventListener(MouseEvent::MOUSE_UP,
                          bindListener(this, &MainTimeline::pararmovimiento, "pararmovimiento"));
    use(bAbajo, "bAbajo")
        .addEventListener(MouseEvent::MOUSE_UP,
                          bindListener(this, &MainTimeline::pararmovimiento, "pararmovimiento"));
    use(bDerecha, "bDerecha")
        .addEventListener(MouseEvent::MOUSE_UP,
                          bindListener(this, &MainTimeline::pararmovimiento, "pararmovimiento"));
    use(bIzquierda, "bIzquierda")
        .addEventListener(MouseEvent::MOUSE_UP,
                          bindListener(this, &MainTimeline::pararmovimiento, "pararmovimiento"));
    // Steering before movement in every frame. On a restart mi_funcion is still
    // registered from the first game, so this adds nothing and it stays first.
    addEventListener(player::Event::ENTER_FRAME, bindListener(this, &MainTimeline::mi_funcion, "mi_funcion"));
    addEventListener(player::Event::ENTER_FRAME, bindListener(this, &MainTimeline::moviendo, "moviendo"));
    contador = double();
    a = double();
    contador = 0.0;
    a = static_cast<double>(player().setInterval([this] { sumar(); }, 1000));
}

}  // namespace torvenil_fla
