#include "app/window/frame_pacer.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace app::window {
namespace {

TEST(FramePacerTest, TwentyFourLoopsTakeExactlyOneSecond) {
    FramePacer pacer = startPacing(5'000, 24.0);
    std::vector<player::Microseconds> deadlines;
    for (int loop = 0; loop < 24; ++loop) {
        deadlines.push_back(nextDeadline(pacer));
        frameRan(pacer, nextDeadline(pacer));
    }
    EXPECT_EQ(deadlines.front(), 5'000 + 41'666);
    EXPECT_EQ(deadlines[1], 5'000 + 83'333);
    EXPECT_EQ(deadlines.back(), 5'000 + 1'000'000);
}

TEST(FramePacerTest, ALoopFallsDueAtItsDeadlineAndTheWaitEndsNoEarlier) {
    const FramePacer pacer = startPacing(0, 24.0);
    EXPECT_FALSE(frameDue(pacer, 41'665));
    EXPECT_TRUE(frameDue(pacer, 41'666));
    EXPECT_EQ(millisecondsUntilDue(pacer, 0), 42);  // 41.666 ms, rounded up
    EXPECT_EQ(millisecondsUntilDue(pacer, 41'000), 1);
    EXPECT_EQ(millisecondsUntilDue(pacer, 41'666), 0);
    EXPECT_EQ(millisecondsUntilDue(pacer, 90'000), 0);
}

TEST(FramePacerTest, ASlightlyLateLoopKeepsTheCadence) {
    FramePacer pacer = startPacing(0, 24.0);
    frameRan(pacer, 41'666 + 30'000);  // woke 30 ms late, still before the next deadline
    EXPECT_EQ(nextDeadline(pacer), 83'333);
    EXPECT_EQ(millisecondsUntilDue(pacer, 71'666), 12);
}

TEST(FramePacerTest, MissedFramesAreNotMadeUp) {
    FramePacer pacer = startPacing(0, 24.0);
    // The loop due at 41.666 ms ran only at 500 ms: eleven deadlines have passed since.
    frameRan(pacer, 500'000);
    EXPECT_EQ(nextDeadline(pacer), 541'666);
    EXPECT_FALSE(frameDue(pacer, 500'001));
    // Exactly one period late also counts afresh, rather than running two loops at once.
    FramePacer onTheNext = startPacing(0, 24.0);
    frameRan(onTheNext, 83'333);
    EXPECT_EQ(nextDeadline(onTheNext), 83'333 + 41'666);
}

TEST(FramePacerTest, AnUnusableFrameRatePacesAtTwentyFour) {
    for (const double rate : {0.0, -24.0, 1e9, std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(nextDeadline(startPacing(0, rate)), 41'666) << rate;
    }
    EXPECT_EQ(nextDeadline(startPacing(0, 30.0)), 33'333);
    // A very slow movie still waits in whole, bounded steps.
    EXPECT_EQ(millisecondsUntilDue(startPacing(0, 0.001), 0), 60'000);
}

}  // namespace
}  // namespace app::window
