/*
 * Covers frame 1's preloader. At start-up it stops the main timeline and adds a loading
 * enter-frame listener that waits until the stage's loaderInfo reports at least the total byte
 * count. Once the count passes, the listener is removed and the timeline plays frames 2 to 300 at
 * one frame per loop, then stops on the title screen. The parameterized case feeds loaded and
 * total pairs to show where the comparison lets the movie through.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "player/stage.hpp"
#include "test_movie.hpp"

namespace game_test {
namespace {

using PreloaderTest = GameFixture;
using Names = std::vector<std::string>;

TEST_F(PreloaderTest, Frame1RunsAtStartUpAndHoldsTheTimelineOnFrame1) {
    EXPECT_EQ(root().currentFrame(), 1);
    EXPECT_FALSE(root().isPlaying());
    EXPECT_EQ(root().listenerNames(player::Event::ENTER_FRAME), Names{"loading"});
}

// The first loop removes the listener and starts play but stays on frame 1; from the second loop
// the frame advances, so frame n is reached on loop n and play stops at 300.
TEST_F(PreloaderTest, WholeMoviePassesOnTheFirstLoopAndPlaysTheIntroOnce) {
    runLoops(1);
    EXPECT_TRUE(root().listenerNames(player::Event::ENTER_FRAME).empty());
    EXPECT_TRUE(root().isPlaying());
    EXPECT_EQ(root().currentFrame(), 1);

    runLoops(1);
    EXPECT_EQ(root().currentFrame(), 2);
    for (int frame = 3; frame <= 300; ++frame) {
        runLoops(1);
        ASSERT_EQ(root().currentFrame(), frame);
    }
    EXPECT_EQ(loop(), 300);
    runLoops(24);
    EXPECT_EQ(root().currentFrame(), 300);
    EXPECT_FALSE(root().isPlaying());
    EXPECT_EQ(player().scriptErrors(), 0);
}

// Halfway through the intro neither the play button nor the arrows are on the stage, so the taps
// reach no listener and evento stays NaN.
TEST_F(PreloaderTest, TouchesDuringTheIntroDoNothing) {
    runLoops(150);
    tap(kPlayButton);
    tap(kUpArrow);
    EXPECT_EQ(root().currentFrame(), 150);
    EXPECT_TRUE(std::isnan(game().evento));
    runUntilMainFrame(300);
    EXPECT_EQ(loop(), 300);
}

struct LoaderCounts {
    std::uint32_t loaded;
    std::uint32_t total;
    bool passes;
};

class PreloaderCountsTest : public GameFixture, public ::testing::WithParamInterface<LoaderCounts> {};

// A passing count lets the frames advance from the second loop, reaching frame 5 after five loops.
// A failing count holds frame 1 until bytesLoaded is raised. After that, one loop removes the
// listener and one more reaches frame 2.
TEST_P(PreloaderCountsTest, WaitsOnFrame1UntilTheLoadedCountReachesTheTotal) {
    const LoaderCounts counts = GetParam();
    player().stage().loaderInfo() = {counts.loaded, counts.total};
    runLoops(5);
    if (counts.passes) {
        EXPECT_EQ(root().currentFrame(), 5);
        EXPECT_TRUE(root().listenerNames(player::Event::ENTER_FRAME).empty());
        return;
    }
    EXPECT_EQ(root().currentFrame(), 1);
    EXPECT_FALSE(root().isPlaying());
    EXPECT_EQ(root().listenerNames(player::Event::ENTER_FRAME), Names{"loading"});

    player().stage().loaderInfo().bytesLoaded = counts.total;
    runLoops(1);
    EXPECT_TRUE(root().listenerNames(player::Event::ENTER_FRAME).empty());
    runLoops(1);
    EXPECT_EQ(root().currentFrame(), 2);
}

// 743843 is the movie's own total, so one byte short still waits. A total of 0 passes with any
// loaded count, and the largest 32-bit counts are tried on both sides.
INSTANTIATE_TEST_SUITE_P(Counts, PreloaderCountsTest,
                         ::testing::Values(LoaderCounts{100, 743843, false},
                                           LoaderCounts{743842, 743843, false},
                                           LoaderCounts{743843, 743843, true},
                                           LoaderCounts{800000, 743843, true}, LoaderCounts{5, 0, true},
                                           LoaderCounts{0, 0, true}, LoaderCounts{0, 4294967295U, false},
                                           LoaderCounts{4294967295U, 4294967295U, true}));

}  // namespace
}  // namespace game_test
