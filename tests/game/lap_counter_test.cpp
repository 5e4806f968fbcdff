/*
 * Drives the lap clock: a timer that fires once every 24 loops, raises contador, writes the
 * previous count into caja_contador and moves reloj. The tests pin the one-off gap between the
 * counter and its display and the thirty-tick limit for a win. They also cover the restart while
 * the car sits on the finish line and the frames the clock can reach before and after the
 * time-out.
 */
#include <gtest/gtest.h>

#include <string>

#include "test_movie.hpp"

namespace game_test {
namespace {

using LapCounterTest = GameFixture;

// Ticks fall on loops 24, 48 and so on after the game starts, so after 23 loops the display is
// still empty.
constexpr int kLoopsPerTick = 24;

// At tick k the display shows k - 1 and contador reads k; for example tick 1 shows "0" with
// contador 1. Ticks 1 to 30 keep the clock within frames 1 to 23, while ticks 31 and 32 park it on
// frame 26.
TEST_F(LapCounterTest, TheKthTickShowsKMinusOneAndTheThirtyFirstTimesOut) {
    startGame();
    runLoops(kLoopsPerTick - 1);
    EXPECT_EQ(game().caja_contador->text(), "");
    EXPECT_EQ(game().contador, player::Value(0.0));

    for (int tick = 1; tick <= 32; ++tick) {
        runLoops(1);
        ASSERT_EQ(game().caja_contador->text(), std::to_string(tick - 1)) << "tick " << tick;
        ASSERT_EQ(game().contador, player::Value(tick));
        const int clockFrame = game().reloj->currentFrame();
        if (tick <= 30) {
            EXPECT_LE(clockFrame, 23) << "tick " << tick;
        } else {
            EXPECT_EQ(clockFrame, 26) << "tick " << tick;
        }
        if (tick < 32) {
            runLoops(kLoopsPerTick - 1);
            EXPECT_EQ(game().caja_contador->text(), std::to_string(tick - 1));
        }
    }
}

// 719 loops stop one loop short of tick 30, with contador at 29. A finish in the loop that brings
// tick 30 still jumps to frame 302, resets contador and clears the timer.
TEST_F(LapCounterTest, AFinishInTheLoopOfTheThirtiethTickStillWins) {
    startGame();
    runLoops(30 * kLoopsPerTick - 1);
    ASSERT_EQ(game().contador, player::Value(29.0));
    winOnNextLoop();
    runLoops(1);
    EXPECT_EQ(root().currentFrame(), 302);
    EXPECT_EQ(game().contador, player::Value(0.0));
    EXPECT_TRUE(player().timers().running().empty());
}

// After 720 loops contador is 30, so a finish with both checkpoints only resets controlpaso; the
// display keeps "29", the text written by tick 30.
TEST_F(LapCounterTest, AfterTheThirtiethTickAFinishOnlyRestartsTheLap) {
    startGame();
    runLoops(30 * kLoopsPerTick);
    ASSERT_EQ(game().contador, player::Value(30.0));
    winOnNextLoop();
    runLoops(1);
    EXPECT_EQ(root().currentFrame(), 301);
    EXPECT_EQ(game().controlpaso, 0);
    EXPECT_EQ(game().caja_contador->text(), "29");
}

// While the car stays on the line, each loop restarts the lap, which holds the clock on frame 1
// and keeps contador near zero, so each tick writes "0".
TEST_F(LapCounterTest, WhileTheCarStaysOnTheLineEveryTickShowsZero) {
    startGame();
    runLoops(3 * kLoopsPerTick);
    placeCar(kOnFinishLine);
    for (int frame = 0; frame < 3 * kLoopsPerTick; ++frame) {
        runLoops(1);
        ASSERT_EQ(game().reloj->currentFrame(), 1);
    }
    EXPECT_EQ(game().caja_contador->text(), "0");
    // The last loop on the line had a tick, after that loop's reset; it counts.
    EXPECT_EQ(game().contador, player::Value(1.0));

    // contador was left at 1, so the next tick, 24 loops later, writes "1".
    placeCar(kOpenTrack);
    runLoops(kLoopsPerTick);
    EXPECT_EQ(game().caja_contador->text(), "1");
}

// Frames 1 to 23 are seen before the time-out and 26 to 47 after it, so frames 24, 25 and 48 never
// show.
TEST_F(LapCounterTest, TheClockSkipsFrames24And25And48) {
    startGame();
    for (int frame = 0; frame < 100; ++frame) {
        runLoops(1);
        const int clockFrame = game().reloj->currentFrame();
        ASSERT_TRUE(clockFrame >= 1 && clockFrame <= 23) << clockFrame;
    }
    // Setting contador past 30 directly makes the next tick a time-out without waiting 30 ticks.
    game().contador = 40.0;
    runLoops(kLoopsPerTick);  // the next tick times out
    for (int frame = 0; frame < 100; ++frame) {
        runLoops(1);
        const int clockFrame = game().reloj->currentFrame();
        ASSERT_TRUE(clockFrame >= 26 && clockFrame <= 47) << clockFrame;
    }
}

}  // namespace
}  // namespace game_test
