/*
 * Tests SdlPointer::translate, which turns SDL mouse, touch and window events into optional
 * pointer events carrying an action, a finger number and a stage point, mapped through a
 * WindowView. The translator keeps state between calls: which touch fingers hold which small
 * numbers, and whether the mouse button is held. Each test feeds events in order to one SdlPointer
 * and checks both the events it returns and the empty results for events it ignores.
 */
#include "app/window/sdl_pointer.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace app::window {
namespace {

// A 640 × 960 window showing the stage at twice its size, no bars.
const WindowView kView = makeWindowView(320.0, 480.0, {640, 960}, {640, 960});

// Finger positions are fractions of the window, as SDL gives them; the device defaults to 7 so a
// test can pass another to make a distinct finger.
SDL_Event touch(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID device = 7) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.touchId = device;
    event.tfinger.fingerId = finger;
    event.tfinger.x = x;
    event.tfinger.y = y;
    return event;
}

// which defaults to 0, an ordinary mouse; SDL_TOUCH_MOUSEID marks mouse events that SDL makes from
// touches.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event event{};
    event.type = type;
    event.button.which = which;
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    return event;
}

SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.which = which;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

SDL_Event windowEvent(Uint8 what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    return event;
}

// kView doubles the stage with no bars, so window points halve: (100, 200) becomes (50, 100) and
// (218, 728) becomes (109, 364).
TEST(SdlPointerTest, TheMouseIsFingerZeroOnTheStage) {
    SdlPointer pointer;
    const auto hover = pointer.translate(mouseMotion(100, 200), kView);
    ASSERT_TRUE(hover);
    EXPECT_EQ(hover->action, PointerAction::Move);
    EXPECT_EQ(hover->finger, kMouseFinger);
    EXPECT_DOUBLE_EQ(hover->at.x, 50.0);
    EXPECT_DOUBLE_EQ(hover->at.y, 100.0);

    const auto down = pointer.translate(mouseButton(SDL_MOUSEBUTTONDOWN, 218, 728), kView);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->action, PointerAction::Down);
    EXPECT_DOUBLE_EQ(down->at.x, 109.0);
    EXPECT_DOUBLE_EQ(down->at.y, 364.0);
    const auto up = pointer.translate(mouseButton(SDL_MOUSEBUTTONUP, 218, 728), kView);
    ASSERT_TRUE(up);
    EXPECT_EQ(up->action, PointerAction::Up);
    EXPECT_EQ(up->finger, kMouseFinger);
}

TEST(SdlPointerTest, IgnoresMouseEventsMadeFromTouchesAndOtherButtons) {
    SdlPointer pointer;
    // Touch-made mouse events give nothing, so a touch is not reported both as a finger and as the
    // mouse; right and middle buttons and unrelated window events give nothing either.
    EXPECT_FALSE(
        pointer.translate(mouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), kView));
    EXPECT_FALSE(pointer.translate(mouseMotion(1, 1, SDL_TOUCH_MOUSEID), kView));
    EXPECT_FALSE(pointer.translate(mouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT), kView));
    EXPECT_FALSE(pointer.translate(mouseButton(SDL_MOUSEBUTTONUP, 1, 1, SDL_BUTTON_MIDDLE), kView));
    EXPECT_FALSE(pointer.translate(windowEvent(SDL_WINDOWEVENT_MOVED), kView));
}

TEST(SdlPointerTest, FingersGetSmallNumbersOfTheirOwnWhileDown) {
    SdlPointer pointer;
    // Numbering starts at 1. The fraction (0.5, 0.25) of the 640 × 960 window is the window point
    // (320, 240), which halves to the stage point (160, 120).
    const auto first = pointer.translate(touch(SDL_FINGERDOWN, 9'000'000'001, 0.5f, 0.25f), kView);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->finger, 1);
    EXPECT_DOUBLE_EQ(first->at.x, 160.0);
    EXPECT_DOUBLE_EQ(first->at.y, 120.0);
    // The same finger id on another device is another finger.
    const auto second = pointer.translate(touch(SDL_FINGERDOWN, 9'000'000'001, 0.0f, 0.0f, 8), kView);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->finger, 2);

    // Motion and lifting of a held finger keep the number it got on touching down.
    const auto moved = pointer.translate(touch(SDL_FINGERMOTION, 9'000'000'001, 0.25f, 0.5f), kView);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->action, PointerAction::Move);
    EXPECT_EQ(moved->finger, 1);

    const auto lifted = pointer.translate(touch(SDL_FINGERUP, 9'000'000'001, 0.25f, 0.5f), kView);
    ASSERT_TRUE(lifted);
    EXPECT_EQ(lifted->action, PointerAction::Up);
    EXPECT_EQ(lifted->finger, 1);
    // Its number is free for the next finger; a finger that is not down moves nothing.
    EXPECT_FALSE(pointer.translate(touch(SDL_FINGERMOTION, 9'000'000'001, 0.1f, 0.1f), kView));
    EXPECT_FALSE(pointer.translate(touch(SDL_FINGERUP, 42, 0.1f, 0.1f), kView));
    // A new finger takes the lowest free number, here the 1 freed by the lift.
    EXPECT_EQ(pointer.translate(touch(SDL_FINGERDOWN, 3, 0.1f, 0.1f), kView)->finger, 1);
}

// Finger ids 0 up to kMaxTouchFingers − 1 take numbers 1 upward, so id 4 holds number 5; while
// every slot is taken, an extra finger gives nothing on touching down or lifting, and after id 4
// lifts, the extra finger gets 5.
TEST(SdlPointerTest, FingersBeyondTheSlotsAreIgnoredUntilOneLifts) {
    SdlPointer pointer;
    for (SDL_FingerID finger = 0; finger < kMaxTouchFingers; ++finger) {
        ASSERT_TRUE(pointer.translate(touch(SDL_FINGERDOWN, finger, 0.5f, 0.5f), kView));
    }
    const SDL_FingerID extra = 100;
    EXPECT_FALSE(pointer.translate(touch(SDL_FINGERDOWN, extra, 0.5f, 0.5f), kView));
    EXPECT_FALSE(pointer.translate(touch(SDL_FINGERUP, extra, 0.5f, 0.5f), kView));
    ASSERT_TRUE(pointer.translate(touch(SDL_FINGERUP, 4, 0.5f, 0.5f), kView));
    const auto again = pointer.translate(touch(SDL_FINGERDOWN, extra, 0.5f, 0.5f), kView);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->finger, 5);
}

// With no button held, leaving the window gives a Move of the mouse finger at a NaN point, which
// ends the hover. While the button is held, leaving gives nothing, and the release still arrives
// even outside the window at x = −5; after it, leaving reports again.
TEST(SdlPointerTest, LeavingTheWindowEndsTheHoverButNotAPress) {
    SdlPointer pointer;
    const auto left = pointer.translate(windowEvent(SDL_WINDOWEVENT_LEAVE), kView);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->action, PointerAction::Move);
    EXPECT_EQ(left->finger, kMouseFinger);
    EXPECT_TRUE(std::isnan(left->at.x));

    ASSERT_TRUE(pointer.translate(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10), kView));
    EXPECT_FALSE(pointer.translate(windowEvent(SDL_WINDOWEVENT_LEAVE), kView));
    ASSERT_TRUE(pointer.translate(mouseButton(SDL_MOUSEBUTTONUP, -5, 10), kView));
    EXPECT_TRUE(pointer.translate(windowEvent(SDL_WINDOWEVENT_LEAVE), kView));
}

}  // namespace
}  // namespace app::window
