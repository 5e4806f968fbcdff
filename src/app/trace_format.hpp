#pragma once
// One line of the headless runner's trace (JSON Lines), with the keys in this order:
// loop, time_ms, main_frame, playing, xx, yy, velocidad, controlpaso, evento,
// contador, a, coche, reloj_frame, sonidos_frame, slogan_frame, caja_contador,
// enter_frame, timers, bound, sounds, and for a run that draws every loop draw_us and
// copy_us (microseconds, to a tenth). Numbers as JsonWriter writes them: NaN as
// "NaN", the undefined value as "undefined"; what is absent as null.

#include <string>

#include "app/loop_state.hpp"

namespace app {

// The line without its newline.
std::string formatTraceLine(const LoopState& state);

}  // namespace app
