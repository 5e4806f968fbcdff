#pragma once
// A button with four states built from its records: up, over and down are what it
// shows, hit is where it answers the pointer. A button inside another button's states
// counts with the state it shows (its up state), never with its own hit state.

#include <memory>

#include "definitions.hpp"
#include "display_object_container.hpp"

namespace player {

enum class ButtonState : std::uint8_t { Up, Over, Down };

class SimpleButton : public DisplayObject {
  public:
    // The states are built by the player from the records (see Player::instantiate).
    SimpleButton(Player& player, std::shared_ptr<const ButtonDef> def, DisplayObjectPtr upState,
                 DisplayObjectPtr overState, DisplayObjectPtr downState, DisplayObjectPtr hitTestState);
    // A look still held elsewhere forgets the button.
    ~SimpleButton() override;
    SimpleButton(const SimpleButton&) = delete;
    SimpleButton& operator=(const SimpleButton&) = delete;

    const ButtonDef& definition() const { return *def_; }
    ButtonState state() const { return state_; }
    void setState(ButtonState state) { state_ = state; }

    DisplayObject& upState() const { return *up_; }
    DisplayObject& overState() const { return *over_; }
    DisplayObject& downState() const { return *down_; }
    DisplayObject& hitTestState() const { return *hit_; }
    // The state drawn now.
    DisplayObject& shownState() const;

    // Whether the pointer at a point in the button's own coordinates reaches it: the
    // point lies in the hit state, nested buttons counting with their up state.
    bool hitAreaContains(Point local) const;

    // Bounds and shape tests go by the state shown.
    std::optional<Rectangle> boundsThrough(const Matrix& toTarget) const override;
    bool containsLocalPoint(Point local) const override;

  private:
    std::shared_ptr<const ButtonDef> def_;
    DisplayObjectPtr up_, over_, down_, hit_;
    ButtonState state_ = ButtonState::Up;
};

}  // namespace player
