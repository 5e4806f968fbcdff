#pragma once
// The probe: for stage points, what the game screen holds there, as frame 301 of the
// main timeline places it. For each point one JSON object on its own line:
//   {"x":..,"y":..,"colision":..,"tierra":..,"control1":..,"control2":..,"meta":..,"button":..}
// The five areas are hitTestPoint(x, y, true) on the main timeline's fields (null
// where the field is null); `button` is the instance name of the button that a touch
// there reaches, or null where it reaches no named button.

#include <ostream>

#include "app/command_line.hpp"
#include "player/player.hpp"

namespace app {

constexpr int kGameScreenFrame = 301;

// Starts the player and moves its main timeline to the game screen, for looking at what
// lies where. Only for that: the preloader's listener is still registered, so a loop run
// afterwards plays the main timeline on to the win screen.
void showGameScreen(player::Player& player);

// Returns the exit status: 0; 2 when the movie can't be loaded (its message on
// `errors`); 1 when the answers could not be written.
int runProbe(const ProbeCommand& command, std::ostream& output, std::ostream& errors);

}  // namespace app
