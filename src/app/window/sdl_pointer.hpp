#pragma once
// SDL's touches and mouse, turned into the player's pointer input in stage pixels.
//
// Every touch finger gets a small number of its own while it is down (1, 2, ...; the
// lowest free one), and the mouse is finger 0. The player decides what the fingers do
// (the first one down acts as the mouse, any other does nothing). The mouse events that
// SDL makes up from touches are ignored, since the touches themselves already arrive.
// Only the left mouse button presses; moving the mouse with it up hovers.

#include <SDL.h>

#include <array>
#include <optional>

#include "app/pointer_action.hpp"
#include "app/window/window_view.hpp"
#include "player/geometry.hpp"

namespace app::window {

constexpr int kMouseFinger = 0;
// Touch screens track ten fingers at most; a finger beyond this many is ignored until
// one of the others is lifted.
constexpr int kMaxTouchFingers = 10;

struct PointerStep {
    PointerAction action = PointerAction::Down;
    int finger = kMouseFinger;
    player::Point at;  // stage pixels
};

// Which SDL finger holds which of the player's finger numbers.
class FingerSlots {
  public:
    // The finger's number, given it on the first call: nothing when every slot is taken.
    std::optional<int> press(SDL_TouchID device, SDL_FingerID finger);
    // The finger's number while it is down.
    std::optional<int> find(SDL_TouchID device, SDL_FingerID finger) const;
    // The finger's number; the number is free again afterwards.
    std::optional<int> release(SDL_TouchID device, SDL_FingerID finger);

  private:
    struct Slot {
        bool taken = false;
        SDL_TouchID device = 0;
        SDL_FingerID finger = 0;
    };
    std::array<Slot, kMaxTouchFingers> slots_{};
};

class SdlPointer {
  public:
    // The pointer step an SDL event makes, if it makes one.
    std::optional<PointerStep> translate(const SDL_Event& event, const WindowView& view);

  private:
    FingerSlots fingers_;
    bool mouseButtonDown_ = false;
};

}  // namespace app::window
