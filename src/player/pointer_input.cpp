/*
 * Finds the topmost interactive object under a stage point and turns finger and mouse input into
 * bubbling mouse events and button looks. The search walks the display tree from the highest depth
 * down. Buttons answer through their hit area and text fields through their box, while any other
 * drawing only reports a filled area, which the clip or sprite holding it claims. PointerInput
 * keeps the fingers down, the finger acting as the mouse, and weak links to the pressed and
 * hovered objects, so an object dropped from the tree between calls is forgotten.
 */
#include "pointer_input.hpp"

#include <cmath>

#include "display_object_container.hpp"
#include "event.hpp"
#include "simple_button.hpp"
#include "sinks.hpp"
#include "stage.hpp"
#include "text_field.hpp"

namespace player {

namespace {

// What the pointer meets at a point inside one object.
struct Reach {
    // Nothing: no part of the object is under the point. FilledArea: a drawing with no
    // interactivity of its own is, and the container holding it must claim it. Target: an object
    // that takes the event itself.
    enum class Kind : std::uint8_t { Nothing, FilledArea, Target };
    Kind kind = Kind::Nothing;
    DisplayObjectPtr target;  // for Target

    static Reach nothing() { return {}; }
    static Reach filledArea() { return {Kind::FilledArea, nullptr}; }
    static Reach at(DisplayObjectPtr target) { return {Kind::Target, std::move(target)}; }
};

Reach reachWithin(const DisplayObject& object, Point local);

bool isContainer(const DisplayObject& object) {
    const DisplayKind kind = object.kind();
    return kind == DisplayKind::Sprite || kind == DisplayKind::MovieClip || kind == DisplayKind::Stage;
}

// Whether the masks over a child at `depth` let the pointer through at the point.
bool unmasked(const DisplayObjectContainer& container, int depth, Point local) {
    // Children come in rising depth order, so only masks below the child are looked at. A mask at
    // depth 2 with clip depth 5 cuts the children at depths 3 to 5 but not the one at depth 6.
    // Every mask cutting the child must hold the point, and a mask that cannot be inverted blocks
    // it.
    for (const auto& [maskDepth, mask] : container.children()) {
        if (maskDepth >= depth) {
            break;
        }
        const auto clipDepth = mask->clipDepth();
        if (!clipDepth || *clipDepth < depth) {
            continue;
        }
        if (!mask->hasInverse() || !mask->containsLocalPoint(transformPoint(mask->inverseMatrix(), local))) {
            return false;
        }
    }
    return true;
}

Reach reachInContainer(const DisplayObjectContainer& container, Point local) {
    const auto& children = container.children();
    // From the highest depth down, so the first child hit is the one drawn on top, and it ends the
    // search.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const auto& [depth, child] = *it;
        if (child->clipDepth() || !child->visible() || !child->hasInverse()) {
            continue;  // masks only cut; hidden objects take no pointer
        }
        const Point childLocal = transformPoint(child->inverseMatrix(), local);
        Reach reach = reachWithin(*child, childLocal);
        // The mask check walks the children again, so it runs only once a child has been hit.
        if (reach.kind == Reach::Kind::Nothing || !unmasked(container, depth, local)) {
            continue;
        }
        if (reach.kind == Reach::Kind::FilledArea && container.kind() != DisplayKind::Stage) {
            // Drawings answer through the clip or sprite that holds them.
            return Reach::at(std::const_pointer_cast<DisplayObject>(container.shared_from_this()));
        }
        // A Target from deeper down passes up unchanged, and so does a FilledArea on the stage
        // itself, since the stage claims no drawings.
        return reach;
    }
    return Reach::nothing();
}

Reach reachWithin(const DisplayObject& object, Point local) {
    switch (object.kind()) {
        case DisplayKind::Button: {
            const auto& button = static_cast<const SimpleButton&>(object);
            if (button.hitAreaContains(local)) {
                return Reach::at(std::const_pointer_cast<DisplayObject>(object.shared_from_this()));
            }
            return Reach::nothing();
        }
        case DisplayKind::TextField:
            if (object.containsLocalPoint(local)) {
                return Reach::at(std::const_pointer_cast<DisplayObject>(object.shared_from_this()));
            }
            return Reach::nothing();
        case DisplayKind::Sprite:
        case DisplayKind::MovieClip:
        case DisplayKind::Stage:
            return reachInContainer(static_cast<const DisplayObjectContainer&>(object), local);
        default:
            return object.containsLocalPoint(local) ? Reach::filledArea() : Reach::nothing();
    }
}

// Sends a bubbling mouse event to the target and then to everything holding it.
void dispatchBubbling(const DisplayObjectPtr& target, const char* type, Point stagePoint) {
    // The path from the target to the outermost holder is fixed before any listener runs. Its
    // shared pointers keep each object alive even if a listener removes it.
    std::vector<DisplayObjectPtr> chain;
    for (DisplayObject* at = target.get(); at != nullptr; at = at->holder()) {
        chain.push_back(at->shared_from_this());
    }
    // One event object goes to every object on the path, with its target set to the object hit.
    MouseEvent event(type, stagePoint.x, stagePoint.y);
    event.setTarget(target.get());
    for (const DisplayObjectPtr& current : chain) {
        current->dispatchEvent(event);
    }
}

void showState(const DisplayObjectPtr& object, ButtonState state) {
    if (object && object->kind() == DisplayKind::Button) {
        static_cast<SimpleButton&>(*object).setState(state);
    }
}

bool pointerOverButton(const DisplayObjectPtr& object, Point stagePoint) {
    if (!object || object->kind() != DisplayKind::Button) {
        return false;
    }
    const auto local = object->localFromStage(stagePoint);
    return local && static_cast<const SimpleButton&>(*object).hitAreaContains(*local);
}

}  // namespace

DisplayObjectPtr interactiveObjectAt(const DisplayObject& root, Point stagePoint) {
    if (!std::isfinite(stagePoint.x) || !std::isfinite(stagePoint.y)) {
        return nullptr;
    }
    // Without a local point for the root, nothing is hit.
    const auto local = root.localFromStage(stagePoint);
    if (!local) {
        return nullptr;
    }
    Reach reach = reachWithin(root, *local);
    if (reach.kind == Reach::Kind::FilledArea && isContainer(root) && root.kind() != DisplayKind::Stage) {
        return std::const_pointer_cast<DisplayObject>(root.shared_from_this());
    }
    // A drawing reached directly as the root gives no target, and neither does a filled area that
    // the stage passes up.
    return reach.kind == Reach::Kind::Target ? reach.target : nullptr;
}

const DisplayObject* buttonAt(const DisplayObject& root, Point stagePoint) {
    const DisplayObjectPtr reached = interactiveObjectAt(root, stagePoint);
    const DisplayObject* button = nullptr;
    // The walk keeps overwriting as it goes outward, so the last button found, the outermost one,
    // wins.
    for (const DisplayObject* object = reached.get(); object != nullptr; object = object->holder()) {
        if (object->kind() == DisplayKind::Button) {
            button = object;
        }
    }
    return button;
}

void PointerInput::down(int finger, double x, double y) {
    if (fingersDown_.contains(finger)) {
        return;  // a finger cannot go down twice
    }
    const bool first = fingersDown_.empty();
    fingersDown_.insert(finger);
    if (!first) {
        return;  // only a finger put down on an untouched screen acts as the mouse
    }
    mouseFinger_ = finger;
    const Point point{x, y};
    // A button that showed its over look to a hovering mouse goes back to up before the press.
    if (DisplayObjectPtr hovered = hovered_.lock()) {
        showState(hovered, ButtonState::Up);
        hovered_.reset();
    }
    DisplayObjectPtr target = interactiveObjectAt(*stage_, point);
    // This is set even when nothing is hit, so a release can never click an object from an earlier
    // press.
    pressed_ = target;
    if (!target) {
        return;
    }
    showState(target, ButtonState::Down);
    dispatchBubbling(target, MouseEvent::MOUSE_DOWN, point);
}

void PointerInput::move(int finger, double x, double y) {
    const Point point{x, y};
    if (fingersDown_.empty()) {
        // A mouse hovering: the button under it shows its over look.
        DisplayObjectPtr under = interactiveObjectAt(*stage_, point);
        DisplayObjectPtr before = hovered_.lock();
        // A button the pointer has left goes back to its up look; the one still under it is simply
        // set to over again.
        if (before != under) {
            showState(before, ButtonState::Up);
        }
        if (under && under->kind() == DisplayKind::Button) {
            showState(under, ButtonState::Over);
            hovered_ = under;
        } else {
            hovered_.reset();
        }
        return;
    }
    // Moves of any other finger change nothing. So do moves after the mouse finger lifted while
    // others still touch: the mouse comes back only once every finger is up.
    if (!mouseFinger_ || finger != *mouseFinger_) {
        return;
    }
    DisplayObjectPtr pressed = pressed_.lock();
    // A pressed button shows down while dragged over its hit area and up once dragged off it. A
    // pressed object that is not a button is left as it is.
    showState(pressed, pointerOverButton(pressed, point) ? ButtonState::Down : ButtonState::Up);
}

void PointerInput::up(int finger, double x, double y) {
    if (!fingersDown_.contains(finger)) {
        return;
    }
    fingersDown_.erase(finger);
    // Lifting a finger that never acted as the mouse only takes it out of the set.
    if (!mouseFinger_ || finger != *mouseFinger_) {
        return;
    }
    mouseFinger_.reset();
    const Point point{x, y};
    DisplayObjectPtr pressed = pressed_.lock();
    pressed_.reset();
    // The pressed button shows its up look, not over; the over look returns with the next hover
    // move.
    showState(pressed, ButtonState::Up);
    DisplayObjectPtr target = interactiveObjectAt(*stage_, point);
    if (!target) {
        return;
    }
    dispatchBubbling(target, MouseEvent::MOUSE_UP, point);
    // CLICK needs the release to land on the very object pressed. A pressed object that has since
    // gone is null here, matches no target, and so gets no click.
    if (target != pressed) {
        return;
    }
    dispatchBubbling(target, MouseEvent::CLICK, point);
    // A click on a text field also opens the link of the text under the point, when that text has
    // one and a link opener is set.
    if (target->kind() == DisplayKind::TextField && linkOpener_ != nullptr) {
        if (const auto local = target->localFromStage(point)) {
            if (const Paragraph* link = static_cast<const TextField&>(*target).linkAt(*local)) {
                linkOpener_->openLink(link->url, link->target);
            }
        }
    }
}

}  // namespace player
