#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "test_movie.hpp"

namespace game_test {
namespace {

using MovementTest = GameFixture;
using Sounds = std::vector<std::string>;

constexpr double kTwip = 0.05;

struct HeadingCase {
    int rotation;
    double dx;
    double dy;
};

class HeadingTest : public GameFixture, public ::testing::WithParamInterface<HeadingCase> {};

// The step uses 0.017453 for pi / 180 and every write is cut to twips toward zero, so
// some headings drift or fall short by one twentieth of a pixel.
TEST_P(HeadingTest, ThreePixelsForwardAlongTheHeading) {
    startGame();
    placeCar(kOpenTrack, GetParam().rotation);
    game().velocidad = 3;
    runLoops(1);
    EXPECT_NEAR(game().coche->x(), kOpenTrack.x + GetParam().dx, 1e-9);
    EXPECT_NEAR(game().coche->y(), kOpenTrack.y + GetParam().dy, 1e-9);
    EXPECT_EQ(game().velocidad, 3);
}

INSTANTIATE_TEST_SUITE_P(Headings, HeadingTest,
                         ::testing::Values(HeadingCase{180, -kTwip, -3}, HeadingCase{0, 0, 3},
                                           HeadingCase{90, -3, 0}, HeadingCase{-90, 3 - kTwip, 0}));

TEST_F(MovementTest, AWallThrowsTheCarOneStepBackAndStopsIt) {
    startGame();
    placeCar({150, 43});
    game().velocidad = 5;
    runLoops(1);
    EXPECT_DOUBLE_EQ(game().coche->y(), 43 + 5 - kTwip);
    EXPECT_DOUBLE_EQ(game().coche->x(), 150 - kTwip);
    EXPECT_EQ(game().velocidad, 0);
    EXPECT_NEAR(game().yy, 5, 1e-6);  // the reversed step
    EXPECT_EQ(takeSounds(), Sounds{"crash_sound"});

    runLoops(1);
    EXPECT_TRUE(takeSounds().empty());
}

TEST_F(MovementTest, AStillCarInsideAWallAsksForTheCrashSoundEveryFrame) {
    startGame();
    placeCar(kInWall);
    for (int frame = 0; frame < 4; ++frame) {
        runLoops(1);
        EXPECT_EQ(takeSounds(), Sounds{"crash_sound"}) << "frame " << frame;
        EXPECT_EQ(game().coche->x(), kInWall.x);
        EXPECT_EQ(game().coche->y(), kInWall.y);
    }
}

TEST_F(MovementTest, DirtLimitsTheSpeedAfterTheMove) {
    startGame();
    placeCar(kOnDirt);
    game().velocidad = 3;
    runLoops(1);
    EXPECT_DOUBLE_EQ(game().coche->y(), kOnDirt.y - 3);
    EXPECT_EQ(game().velocidad, 1);

    placeCar(kOnDirt);
    game().velocidad = -6;
    runLoops(1);
    // cos(180 × 0.017453) lies just above -1, so the 6 px back are cut by one twip.
    EXPECT_NEAR(game().coche->y(), kOnDirt.y + 6 - kTwip, 1e-9);
    EXPECT_EQ(game().velocidad, -1);
}

TEST_F(MovementTest, HeldUpOnDirtMovesTwoPixelsAFrame) {
    startGame();
    placeCar(kOnDirt);
    game().velocidad = 1;
    press(kUpArrow);
    for (int frame = 1; frame <= 3; ++frame) {
        runLoops(1);
        EXPECT_DOUBLE_EQ(game().coche->y(), kOnDirt.y - 2 * frame);
        EXPECT_EQ(game().velocidad, 1);
    }
}

TEST_F(MovementTest, CheckpointsCountOnlyInOrder) {
    startGame();
    struct Visit {
        player::Point at;
        double progressAfter;
    };
    const Visit visits[] = {{kOnControl2, 0}, {kOnControl1, 1}, {kOnControl1, 1},
                            {kOnControl2, 2}, {kOnControl1, 2}, {kOnControl2, 2}};
    for (const Visit& visit : visits) {
        placeCar(visit.at);
        runLoops(1);
        EXPECT_EQ(game().controlpaso, visit.progressAfter) << visit.at.x << ", " << visit.at.y;
    }
}

TEST_F(MovementTest, OnlyTheEndOfEachStepIsTested) {
    startGame();
    placeCar({50, 115});
    game().velocidad = 20;  // from y 115 to 95, over the 7 px strip at y 100
    runLoops(1);
    EXPECT_DOUBLE_EQ(game().coche->y(), 95);
    EXPECT_EQ(game().controlpaso, 0);
}

TEST_F(MovementTest, CrossingTheLineWithoutAWinRestartsTheLap) {
    startGame();
    runLoops(24 * 3 + 10);
    ASSERT_EQ(game().contador, player::Value(3.0));
    ASSERT_NE(game().reloj->currentFrame(), 1);
    game().controlpaso = 1;
    placeCar(kOnFinishLine);
    runLoops(1);
    EXPECT_EQ(game().controlpaso, 0);
    EXPECT_EQ(game().contador, player::Value(0.0));
    EXPECT_EQ(game().reloj->currentFrame(), 1);
    EXPECT_EQ(game().caja_contador->text(), "2");  // the display waits for the next tick
    EXPECT_EQ(root().currentFrame(), 301);
}

struct FinishCase {
    double contador;
    bool wins;
};

class FinishLineTest : public GameFixture, public ::testing::WithParamInterface<FinishCase> {};

TEST_P(FinishLineTest, BothCheckpointsAndACountBelowThirtyWin) {
    startGame();
    game().controlpaso = 2;
    game().contador = GetParam().contador;
    placeCar(kOnFinishLine);
    runLoops(1);
    EXPECT_EQ(root().currentFrame(), GetParam().wins ? 302 : 301);
    EXPECT_EQ(game().controlpaso, GetParam().wins ? 2 : 0);
    EXPECT_EQ(game().contador, player::Value(0.0));
    EXPECT_EQ(player().timers().running().size(), GetParam().wins ? 0U : 1U);
}

INSTANTIATE_TEST_SUITE_P(Counts, FinishLineTest,
                         ::testing::Values(FinishCase{0, true}, FinishCase{29, true}, FinishCase{30, false},
                                           FinishCase{31, false}));

// Frames whose step ends in a wall: the rules after the wall see the point the car is
// thrown back to, never the point inside the wall.
class WallOnAreasTest : public GameFixture {
  protected:
    WallOnAreasTest() : GameFixture(TestMovieOptions{.wallPiecesOnAreas = true}) {}
};

struct WallFirstCase {
    const char* what;
    player::Point start;
    int rotation;
    double speed;
    double progressBefore;
    double progressAfter;
    bool wins;
};

void PrintTo(const WallFirstCase& c, std::ostream* os) {
    *os << c.what;
}

class WallFirstTest : public WallOnAreasTest, public ::testing::WithParamInterface<WallFirstCase> {};

TEST_P(WallFirstTest, CheckpointsAndTheLineSeeTheThrownBackPoint) {
    const WallFirstCase& c = GetParam();
    startGame();
    placeCar(c.start, c.rotation);
    game().velocidad = c.speed;
    game().controlpaso = c.progressBefore;
    runLoops(1);
    EXPECT_EQ(takeSounds(), Sounds{"crash_sound"});
    EXPECT_EQ(root().currentFrame(), c.wins ? 302 : 301);
    EXPECT_EQ(game().controlpaso, c.progressAfter);
    EXPECT_EQ(game().velocidad, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, WallFirstTest,
    ::testing::Values(
        // Up from (10, 112) by 8: into the wall on control1 at y 104, thrown back to y 120.
        WallFirstCase{"in the wall on control1, thrown off it", {10, 112}, 180, 8, 0, 0, false},
        // Down from (40, 109) by 6: into the wall below control1 at y 115, thrown back onto it at y 103.
        WallFirstCase{"in the wall below control1, thrown onto it", {40, 109}, 0, 6, 0, 1, false},
        // Up from (110, 412) by 8: into the wall on the line at y 404, thrown back to y 420.
        WallFirstCase{
            "in the wall on the line with both checkpoints, thrown off it", {110, 412}, 180, 8, 2, 2, false},
        WallFirstCase{
            "in the wall on the line with checkpoint 1, thrown off it", {110, 412}, 180, 8, 1, 1, false},
        // Down from (125, 409) by 6: into the wall below the line at y 415, thrown back onto it at y 403.
        WallFirstCase{"in the wall below the line, thrown onto it", {125, 409}, 0, 6, 2, 2, true}));

TEST_F(WallOnAreasTest, TheThrowBackUsesTheSpeedBeforeTheDirtLimit) {
    startGame();
    placeCar({310, 125});
    game().velocidad = 20;  // up to y 105, into the wall over the dirt
    runLoops(1);
    // Thrown back 40 px at the full speed, less the cut of the writes to twips.
    EXPECT_NEAR(game().coche->y(), 145, 2 * kTwip);
    EXPECT_EQ(game().velocidad, 0);
}

TEST_F(MovementTest, AFullLapFromTheStartWins) {
    startGame();
    // Driving up from the start crosses the finish line first, which only restarts the lap.
    game().velocidad = 37;  // to y 403, on the line
    runLoops(1);
    EXPECT_DOUBLE_EQ(game().coche->y(), kCarStart.y - 37);
    EXPECT_EQ(game().controlpaso, 0);
    EXPECT_EQ(game().reloj->currentFrame(), 1);
    EXPECT_EQ(root().currentFrame(), 301);

    game().velocidad = 0;
    for (const player::Point checkpoint : {kOnControl1, kOnControl2}) {
        placeCar(checkpoint);
        runLoops(1);
    }
    EXPECT_EQ(game().controlpaso, 2);
    placeCar({150, 410});
    game().velocidad = 5;  // to y 405, on the line
    runLoops(1);
    EXPECT_EQ(root().currentFrame(), 302);
    EXPECT_EQ(game().velocidad, 0);
    EXPECT_EQ(player().scriptErrors(), 0);
}

}  // namespace
}  // namespace game_test
