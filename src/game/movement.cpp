// Once a frame, after the steering: the car's step along its heading, then the track's
// rules in a fixed order: wall, dirt, checkpoint 1, checkpoint 2, finish line. Every
// rule tests the one point of the car's registration point as it stands at that moment.

#include <cmath>

#include "game/main_timeline.hpp"
#include "game/null_reference.hpp"
#include "player/listener.hpp"
#include "player/player.hpp"

namespace torvenil_fla {

namespace {

// The game's own degrees-to-radians factor; being a little under pi / 180 it makes the
// car drift 1/20 px sideways on a straight run, which is part of how the game drives.
constexpr double kDegreesToRadians = 0.017453;

bool carPointOn(const std::shared_ptr<player::MovieClip>& area, const char* areaName,
                const std::shared_ptr<player::MovieClip>& coche) {
    player::MovieClip& clip = use(area, areaName);
    const double x = use(coche, "coche").x();
    const double y = use(coche, "coche").y();
    return clip.hitTestPoint(x, y, true);
}

}  // namespace

void MainTimeline::moviendo(player::Event& /*event*/) {
    xx = std::sin(use(coche, "coche").rotation() * kDegreesToRadians) * (-velocidad);
    yy = std::cos(use(coche, "coche").rotation() * kDegreesToRadians) * velocidad;
    use(coche, "coche").setX(use(coche, "coche").x() + xx);
    use(coche, "coche").setY(use(coche, "coche").y() + yy);

    if (carPointOn(colision, "colision", coche)) {
        // Thrown back one step behind where the frame began, standing still.
        xx = std::sin(use(coche, "coche").rotation() * kDegreesToRadians) * velocidad;
        yy = std::cos(use(coche, "coche").rotation() * kDegreesToRadians) * (-velocidad);
        use(coche, "coche").setX(use(coche, "coche").x() + 2 * xx);
        use(coche, "coche").setY(use(coche, "coche").y() + 2 * yy);
        velocidad = 0;
        use(sonidos, "sonidos").gotoAndPlay("colision");
    }

    // The limit comes after the move: the frame that reaches the dirt moves at full speed.
    if (carPointOn(tierra, "tierra", coche)) {
        if (velocidad > 1) {
            velocidad = 1;
        }
        if (velocidad < -1) {
            velocidad = -1;
        }
    }

    if (carPointOn(control1, "control1", coche) && controlpaso == 0) {
        controlpaso = 1;
    }
    if (carPointOn(control2, "control2", coche) && controlpaso == 1) {
        controlpaso = 2;
    }

    if (carPointOn(meta, "meta", coche)) {
        if (controlpaso == 2 && contador.toNumber() < 30) {
            player().clearInterval(a.toUint32());
            velocidad = 0;
            contador = 0.0;
            removeEventListener(player::Event::ENTER_FRAME,
                                player::bindListener(this, &MainTimeline::moviendo, "moviendo"));
            // Shows the win screen before returning; the car and the arrows are gone then.
            nextFrame();
            return;
        }
        // Without a win the lap starts again, in every frame the car's point is on the line.
        controlpaso = 0;
        contador = 0.0;
        use(reloj, "reloj").gotoAndPlay(1);
    }
}

}  // namespace torvenil_fla
