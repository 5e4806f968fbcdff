/*
 * Builds a button from four state objects and answers bounds, shape and pointer tests for it. The
 * constructor fills any missing state with an empty Sprite and attaches every state to the button;
 * the destructor detaches those the button still holds. Bounds and shape tests go through
 * shownState, chosen by state_. hitAreaContains walks the hit state with filledCountingUpStates,
 * which descends into containers and tests a nested button through its up state.
 */
#include "simple_button.hpp"

namespace player {

namespace {

// Whether a point lies in a filled area of an object, where a button met inside counts
// with its up state: the state it shows, since the pointer never reaches it.
bool filledCountingUpStates(const DisplayObject& object, Point local) {
    switch (object.kind()) {
        case DisplayKind::Button: {
            const DisplayObject& up = static_cast<const SimpleButton&>(object).upState();
            // The point is carried into the up state's coordinates with that state's inverse
            // matrix; a state with no inverse contains no point at all.
            return up.hasInverse() && filledCountingUpStates(up, transformPoint(up.inverseMatrix(), local));
        }
        case DisplayKind::Sprite:
        case DisplayKind::MovieClip:
        case DisplayKind::Stage:
            // Children are tried in the container's order, and the first one that holds the point
            // ends the walk; a child with no inverse is skipped and the search goes on.
            for (const auto& [depth, child] : static_cast<const DisplayObjectContainer&>(object).children()) {
                if (child->hasInverse() &&
                    filledCountingUpStates(*child, transformPoint(child->inverseMatrix(), local))) {
                    return true;
                }
            }
            return false;
        default:
            return object.containsLocalPoint(local);
    }
}

}  // namespace

SimpleButton::SimpleButton(Player& player, std::shared_ptr<const ButtonDef> def, DisplayObjectPtr upState,
                           DisplayObjectPtr overState, DisplayObjectPtr downState,
                           DisplayObjectPtr hitTestState)
    : DisplayObject(player, DisplayKind::Button),
      def_(std::move(def)),
      up_(std::move(upState)),
      over_(std::move(overState)),
      down_(std::move(downState)),
      hit_(std::move(hitTestState)) {
    // After this loop none of the four slots is null, so shownState and the state accessors can
    // dereference without checks.
    for (DisplayObjectPtr* state : {&up_, &over_, &down_, &hit_}) {
        if (!*state) {
            *state = std::make_shared<Sprite>(player);
        }
        (*state)->attach(this, 0);
    }
}

SimpleButton::~SimpleButton() {
    for (const DisplayObjectPtr* state : {&up_, &over_, &down_, &hit_}) {
        // Only states whose holder is still this button are detached, so a state that has since
        // been attached elsewhere keeps its new holder.
        if (*state && (*state)->holder() == this) {
            (*state)->detach();
        }
    }
}

DisplayObject& SimpleButton::shownState() const {
    switch (state_) {
        case ButtonState::Over:
            return *over_;
        case ButtonState::Down:
            return *down_;
        // Up breaks out of the switch to the return below, so any value not matched above also
        // shows the up state.
        case ButtonState::Up:
            break;
    }
    return *up_;
}

bool SimpleButton::hitAreaContains(Point local) const {
    return hit_->hasInverse() && filledCountingUpStates(*hit_, transformPoint(hit_->inverseMatrix(), local));
}

std::optional<Rectangle> SimpleButton::boundsThrough(const Matrix& toTarget) const {
    const DisplayObject& shown = shownState();
    // The shown state's own matrix is joined to toTarget, so its bounds come out in the target's
    // coordinates as the state is placed inside the button.
    return shown.boundsThrough(concat(toTarget, shown.matrix()));
}

bool SimpleButton::containsLocalPoint(Point local) const {
    const DisplayObject& shown = shownState();
    return shown.hasInverse() && shown.containsLocalPoint(transformPoint(shown.inverseMatrix(), local));
}

}  // namespace player
