// The arrow buttons set one direction command; once a frame, ahead of the movement,
// mi_funcion turns the car or changes its speed from it.

#include <cmath>
#include <numbers>

#include "game/main_timeline.hpp"
#include "game/null_reference.hpp"
#include "player/stage.hpp"

namespace torvenil_fla {

namespace {

// Turns every point of the car as drawn by `angle` degrees (clockwise positive) about
// the centre of its axis-aligned bounds on the stage. The car's registration point is
// off that centre, so a turn also shifts the car's x and y a little.
void turnAboutBoundsCentre(const std::shared_ptr<player::MovieClip>& coche, const player::Stage* stage,
                           double angle) {
    const player::Rectangle r = use(coche, "coche").getRect(stage);
    const player::Point centro{r.x + r.width / 2, r.y + r.height / 2};
    player::Matrix m = use(coche, "coche").matrix();
    m.tx = m.tx - centro.x;
    m.ty = m.ty - centro.y;
    m.rotate(angle * (std::numbers::pi / 180));
    m.tx = m.tx + centro.x;
    m.ty = m.ty + centro.y;
    use(coche, "coche").setMatrix(m);
}

}  // namespace

void MainTimeline::moverArriba(player::MouseEvent& /*event*/) {
    evento = 38;
}
void MainTimeline::moverAbajo(player::MouseEvent& /*event*/) {
    evento = 40;
}
void MainTimeline::moverDerecha(player::MouseEvent& /*event*/) {
    evento = 39;
}
void MainTimeline::moverIzquierda(player::MouseEvent& /*event*/) {
    evento = 37;
}
void MainTimeline::pararmovimiento(player::MouseEvent& /*event*/) {
    evento = 0;
}

void MainTimeline::mi_funcion(player::Event& /*event*/) {
    // A car at speed 0 never turns; that is also what keeps this away from the car on
    // the win screen, where the car is gone and the speed only moves away from 0 under
    // Up or Down.
    if (velocidad > 0 || velocidad < 0) {
        if (evento == 39) {
            const double angle = 6;
            turnAboutBoundsCentre(coche, stage(), angle);
        }
        if (evento == 37) {
            const double angleizq = -6;
            turnAboutBoundsCentre(coche, stage(), angleizq);
        }
    }
    if (evento == 38) {
        velocidad = velocidad + 1;
    }
    if (evento == 40) {
        // Braking passes over 0 and reverse settles at -6: the game's own feel.
        if (velocidad > 5) {
            velocidad = 5;
        }
        if (velocidad > 0 && velocidad <= 5) {
            velocidad = velocidad - 1;
        }
        if (velocidad < -5) {
            velocidad = -5;
        }
        if (velocidad >= -5 && velocidad <= 0) {
            velocidad = velocidad - 1;
        }
    }
}

}  // namespace torvenil_fla
