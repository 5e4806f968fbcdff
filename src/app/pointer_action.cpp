/*
 * Maps each PointerAction to the matching Player pointer call and passes the finger and stage
 * coordinates on unchanged.
 */
#include "app/pointer_action.hpp"

#include "player/player.hpp"

namespace app {

void deliverPointer(player::Player& player, PointerAction action, int finger, double x, double y) {
    switch (action) {
        case PointerAction::Down:
            player.pointerDown(finger, x, y);
            break;
        case PointerAction::Move:
            player.pointerMove(finger, x, y);
            break;
        case PointerAction::Up:
            player.pointerUp(finger, x, y);
            break;
    }
}

}  // namespace app
