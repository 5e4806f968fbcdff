#pragma once
// What a touch or the mouse does, as both front ends hand it to the player: the
// headless runner from its input scripts, the window from SDL's events.

namespace player {
class Player;
}

namespace app {

enum class PointerAction { Down, Move, Up };

// The step goes to the player's pointer input, which decides what the finger does.
void deliverPointer(player::Player& player, PointerAction action, int finger, double x, double y);

}  // namespace app
