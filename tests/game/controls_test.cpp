/*
 * Tests the car game's arrow controls. A press on an arrow stores its command in evento (38 after
 * Up, 39 after Right), and a release over any arrow clears it to 0. Each frame the handler
 * mi_funcion applies the stored command: Up adds 1 to velocidad, Down follows a stepped table, and
 * a turn rotates the car 6 degrees about the centre of its bounds without changing speed.
 * Parameterised suites cover the Down table, the turn directions and lifting a finger over an
 * arrow.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>

#include "player/stage.hpp"
#include "test_movie.hpp"

namespace game_test {
namespace {

using ControlsTest = GameFixture;

// One twentieth of a pixel, used both as the expected sideways drift and as the tolerance for
// positions.
constexpr double kTwip = 0.05;

TEST_F(ControlsTest, FirstFrameOfUpMovesTheCarOnePixelUpAndOneTwentiethLeft) {
    startGame();
    press(kUpArrow);
    EXPECT_EQ(game().evento, 38);
    runLoops(1);
    EXPECT_EQ(game().velocidad, 1);
    // At rotation 180 and speed 1, the car moves up 1 px and left by one twentieth of a pixel.
    EXPECT_DOUBLE_EQ(game().coche->x(), kCarStart.x - kTwip);
    EXPECT_DOUBLE_EQ(game().coche->y(), kCarStart.y - 1);
}

struct DownCase {
    double before;
    double after;
};

class DownRuleTest : public GameFixture, public ::testing::WithParamInterface<DownCase> {};

TEST_P(DownRuleTest, OneFrameOfDown) {
    // Each case runs one frame of Down from a set speed: 10 and 5 drop to 4, 3 goes to 2, 1 and 0
    // jump to -1, and reversing stops at -6.
    startGame();
    placeCar(kOpenTrack);
    game().velocidad = GetParam().before;
    press(kDownArrow);
    runLoops(1);
    EXPECT_EQ(game().velocidad, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Speeds, DownRuleTest,
                         ::testing::Values(DownCase{10, 4}, DownCase{5, 4}, DownCase{3, 2}, DownCase{1, -1},
                                           DownCase{0, -1}, DownCase{-1, -2}, DownCase{-5, -6},
                                           DownCase{-6, -6}));

TEST_F(ControlsTest, UpAddsOneAFrameWithNoCeiling) {
    startGame();
    // The handler is called directly, bypassing the loop, to show that 100 Up frames give speed
    // 100.
    game().evento = 38;
    player::Event enterFrame(player::Event::ENTER_FRAME);
    for (int frame = 1; frame <= 100; ++frame) {
        game().mi_funcion(enterFrame);
    }
    EXPECT_EQ(game().velocidad, 100);
}

TEST_F(ControlsTest, AtSpeedZeroATurnNeitherTurnsNorMovesTheCar) {
    startGame();
    // Turning at velocidad 0 leaves the whole matrix unchanged, including position.
    const player::Matrix start = game().coche->matrix();
    press(kRightArrow);
    runLoops(5);
    release(kRightArrow);
    press(kLeftArrow);
    runLoops(5);
    const player::Matrix now = game().coche->matrix();
    EXPECT_EQ(now.a, start.a);
    EXPECT_EQ(now.b, start.b);
    EXPECT_EQ(now.tx, start.tx);
    EXPECT_EQ(now.ty, start.ty);
}

struct TurnCase {
    double speed;
    double command;
    double rotationAfter;
};

class TurnStepTest : public GameFixture, public ::testing::WithParamInterface<TurnCase> {};

// The car's registration point lies 1 px right of and 2 px below the centre of its
// bounds at the start heading, so the turn about that centre also shifts the point.
TEST_P(TurnStepTest, TurnsSixDegreesAboutTheCentreOfTheCarsBounds) {
    // For example, rotationAfter -174 gives q = -354 degrees, one 6-degree step from the start
    // heading of 180. The expected x and y rotate the registration point, offset (1, 2) from the
    // centre, by q about that centre, and the centre of the bounds must not move.
    startGame();
    auto& car = *game().coche;
    const player::Rectangle before = car.getRect(&player().stage());
    const player::Point centre{before.x + before.width / 2, before.y + before.height / 2};
    ASSERT_DOUBLE_EQ(centre.x, kCarStart.x - 1);
    ASSERT_DOUBLE_EQ(centre.y, kCarStart.y - 2);

    game().velocidad = GetParam().speed;
    game().evento = GetParam().command;
    player::Event enterFrame(player::Event::ENTER_FRAME);
    game().mi_funcion(enterFrame);

    EXPECT_NEAR(car.rotation(), GetParam().rotationAfter, 1e-9);
    const double q = (GetParam().rotationAfter - 180) * std::numbers::pi / 180;
    const double dx = kCarStart.x - centre.x;
    const double dy = kCarStart.y - centre.y;
    EXPECT_NEAR(car.x(), centre.x + dx * std::cos(q) - dy * std::sin(q), kTwip);
    EXPECT_NEAR(car.y(), centre.y + dx * std::sin(q) + dy * std::cos(q), kTwip);
    const player::Rectangle after = car.getRect(&player().stage());
    EXPECT_NEAR(after.x + after.width / 2, centre.x, kTwip);
    EXPECT_NEAR(after.y + after.height / 2, centre.y, kTwip);
    // Turning leaves the speed as it was.
    EXPECT_EQ(game().velocidad, GetParam().speed);
}

INSTANTIATE_TEST_SUITE_P(Turns, TurnStepTest,
                         ::testing::Values(TurnCase{2, 39, -174}, TurnCase{2, 37, 174},
                                           TurnCase{-2, 39, -174},  // reversing turns the same way
                                           TurnCase{-2, 37, 174}));

TEST_F(ControlsTest, AHeldTurnMakesAFullCircleInSixtyFrames) {
    startGame();
    placeCar(kOpenTrack);
    game().velocidad = 1;
    press(kRightArrow);
    runLoops(15);
    // Right adds 6 degrees a frame: 180 + 15 × 6 = 270, reported as -90. After 60 frames the
    // heading is back to ±180.
    EXPECT_NEAR(game().coche->rotation(), -90, 1e-9);
    runLoops(45);
    EXPECT_NEAR(std::abs(game().coche->rotation()), 180, 1e-9);
    EXPECT_EQ(game().velocidad, 1);
}

TEST_F(ControlsTest, ALaterPressReplacesTheCommandAndTurningEndsSpeedingUp) {
    startGame();
    press(kUpArrow);
    release(kOpenTrack);  // slid off the arrow: Up stays in force
    runLoops(3);
    // Three frames of Up give speed 3.
    EXPECT_EQ(game().velocidad, 3);
    press(kRightArrow);
    runLoops(2);
    EXPECT_EQ(game().evento, 39);
    EXPECT_EQ(game().velocidad, 3);
    // Two right turns give 180 + 12 = 192, reported as -168, and the speed stays at 3.
    EXPECT_NEAR(game().coche->rotation(), -168, 1e-9);
}

TEST_F(ControlsTest, AReleaseOverAnyArrowClearsTheCommand) {
    startGame();
    press(kUpArrow);
    release(kDownArrow);
    EXPECT_EQ(game().evento, 0);
    press(kLeftArrow);
    release(kLeftArrow);
    EXPECT_EQ(game().evento, 0);
}

struct LiftCase {
    player::Point pressAt;  // off the arrows
    player::Point liftAt;   // over an arrow
};

// gtest prints parameters with this, so a failing case names its points.
void PrintTo(const LiftCase& c, std::ostream* os) {
    *os << "press at (" << c.pressAt.x << ", " << c.pressAt.y << "), lift at (" << c.liftAt.x << ", "
        << c.liftAt.y << ")";
}

class LiftOverAnArrowTest : public GameFixture, public ::testing::WithParamInterface<LiftCase> {};

// The arrow under the finger gets the lift whatever the finger pressed first.
TEST_P(LiftOverAnArrowTest, ClearsTheCommandOfAnEarlierPress) {
    // After two Up frames the speed is 2. A new press off the arrows keeps 38, the lift clears it,
    // and with no command the speed stays at 2.
    startGame();
    press(kUpArrow);
    release(kOpenTrack);  // slid off the arrow: Up stays in force
    runLoops(2);
    press(GetParam().pressAt);
    EXPECT_EQ(game().evento, 38);
    release(GetParam().liftAt);
    EXPECT_EQ(game().evento, 0);
    runLoops(2);
    EXPECT_EQ(game().velocidad, 2);
}

constexpr player::Point kOnNothing{300, 470};  // below the track, beside the arrows

INSTANTIATE_TEST_SUITE_P(Presses, LiftOverAnArrowTest,
                         ::testing::Values(LiftCase{kOpenTrack, kUpArrow},  // pressed the asphalt clip
                                           LiftCase{kOpenTrack, kLeftArrow},
                                           LiftCase{kOnNothing, kDownArrow},  // pressed nothing at all
                                           LiftCase{kOnNothing, kRightArrow}));

TEST_F(ControlsTest, OnlyTheFirstFingerActs) {
    startGame();
    // Only finger 0's press and release reach the controls: finger 1 over Right changes nothing,
    // and finger 0 lifting off the arrows keeps Up.
    press(kUpArrow, 0);
    press(kRightArrow, 1);
    release(kRightArrow, 1);
    EXPECT_EQ(game().evento, 38);
    release(kOpenTrack, 0);
    EXPECT_EQ(game().evento, 38);
}

TEST_F(ControlsTest, APressAndReleaseBetweenTwoFramesDoNothing) {
    startGame();
    // A press and release before any frame runs leave no command for the handler to apply.
    tap(kUpArrow);
    runLoops(1);
    EXPECT_EQ(game().velocidad, 0);
    EXPECT_EQ(game().coche->y(), kCarStart.y);
}

}  // namespace
}  // namespace game_test
