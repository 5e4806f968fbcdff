// The lap counter's one-second tick. The display shows the count from before the tick
// and the time-out test sees the count after it; that one-off display is how the game
// has always shown its clock.

#include "game/main_timeline.hpp"
#include "game/null_reference.hpp"
#include "game/script_text.hpp"

namespace torvenil_fla {

void MainTimeline::sumar() {
    use(caja_contador, "caja_contador").setText(scriptToString(contador));
    contador = contador.toNumber() + 1;
    if (contador.toNumber() > 30) {
        use(reloj, "reloj").gotoAndPlay(26);
    }
}

}  // namespace torvenil_fla
