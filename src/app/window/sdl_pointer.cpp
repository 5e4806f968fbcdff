/*
 * Turns SDL events into PointerSteps. A touch gets a small finger number from FingerSlots when
 * pressed, keeps it through its motion and gives it back on release, while the left mouse button
 * and mouse motion become finger 0. Touch positions arrive normalised and go through
 * stageFromNormalized, whereas mouse positions arrive in window pixels and go through
 * stageFromWindow. A touch given no number at press produces no step for its whole life.
 */
#include "app/window/sdl_pointer.hpp"

#include <limits>

namespace app::window {

namespace {

// Finger numbers for touches start after the mouse's.
constexpr int kFirstTouchFinger = kMouseFinger + 1;

PointerStep touchStep(PointerAction action, int finger, const SDL_TouchFingerEvent& touch,
                      const WindowView& view) {
    return {action, finger, stageFromNormalized(view, touch.x, touch.y)};
}

PointerStep mouseStep(PointerAction action, int x, int y, const WindowView& view) {
    return {action, kMouseFinger, stageFromWindow(view, x, y)};
}

}  // namespace

// A finger that already holds a slot keeps its number, so a repeated press does not take a second
// slot.
std::optional<int> FingerSlots::press(SDL_TouchID device, SDL_FingerID finger) {
    if (auto known = find(device, finger)) {
        return known;
    }
    // Takes the lowest free slot, and slot i gives finger i + 1: with fingers 1 and 3 down, the
    // next press gets 2.
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (!slots_[i].taken) {
            slots_[i] = {true, device, finger};
            return kFirstTouchFinger + static_cast<int>(i);
        }
    }
    return std::nullopt;
}

std::optional<int> FingerSlots::find(SDL_TouchID device, SDL_FingerID finger) const {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].taken && slots_[i].device == device && slots_[i].finger == finger) {
            return kFirstTouchFinger + static_cast<int>(i);
        }
    }
    return std::nullopt;
}

std::optional<int> FingerSlots::release(SDL_TouchID device, SDL_FingerID finger) {
    const auto number = find(device, finger);
    if (number) {
        // The number maps back to its slot index by subtracting the first touch number: finger 2
        // frees slot 1.
        slots_[static_cast<std::size_t>(*number - kFirstTouchFinger)].taken = false;
    }
    return number;
}

std::optional<PointerStep> SdlPointer::translate(const SDL_Event& event, const WindowView& view) {
    switch (event.type) {
        case SDL_FINGERDOWN:
            // A press with every slot taken yields nothing, and since find then fails as well,
            // that finger's motion and release are ignored too.
            if (auto finger = fingers_.press(event.tfinger.touchId, event.tfinger.fingerId)) {
                return touchStep(PointerAction::Down, *finger, event.tfinger, view);
            }
            return std::nullopt;
        case SDL_FINGERMOTION:
            if (auto finger = fingers_.find(event.tfinger.touchId, event.tfinger.fingerId)) {
                return touchStep(PointerAction::Move, *finger, event.tfinger, view);
            }
            return std::nullopt;
        case SDL_FINGERUP:
            if (auto finger = fingers_.release(event.tfinger.touchId, event.tfinger.fingerId)) {
                return touchStep(PointerAction::Up, *finger, event.tfinger, view);
            }
            return std::nullopt;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const SDL_MouseButtonEvent& button = event.button;
            // Mouse events that SDL makes from touches carry SDL_TOUCH_MOUSEID and are dropped;
            // buttons other than the left neither press nor release.
            if (button.which == SDL_TOUCH_MOUSEID || button.button != SDL_BUTTON_LEFT) {
                return std::nullopt;
            }
            // Remembered so that leaving the window ends hovering only while the button is up.
            mouseButtonDown_ = event.type == SDL_MOUSEBUTTONDOWN;
            return mouseStep(mouseButtonDown_ ? PointerAction::Down : PointerAction::Up, button.x, button.y,
                             view);
        }
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) {
                return std::nullopt;
            }
            return mouseStep(PointerAction::Move, event.motion.x, event.motion.y, view);
        case SDL_WINDOWEVENT:
            // A mouse that leaves the window no longer hovers over anything; a held one
            // is still followed, since SDL goes on reporting it outside the window.
            if (event.window.event == SDL_WINDOWEVENT_LEAVE && !mouseButtonDown_) {
                constexpr double kNowhere = std::numeric_limits<double>::quiet_NaN();
                // NaN coordinates stand for no position at all, so this move hovers over nothing.
                return PointerStep{PointerAction::Move, kMouseFinger, {kNowhere, kNowhere}};
            }
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

}  // namespace app::window
