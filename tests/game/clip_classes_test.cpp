/*
 * Tests two timeline classes inside a running game: the slogan clip placed on the title screen and
 * the sound clip that plays the crash sound. The GameFixture drives main-timeline frames, taps and
 * car placement, and takeSounds reports which sounds started.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "test_movie.hpp"

namespace game_test {
namespace {

using ClipClassesTest = GameFixture;
using Sounds = std::vector<std::string>;

TEST_F(ClipClassesTest, TheSloganLoopsFrames76To124AndNeverShows125) {
    runUntilMainFrame(138);
    auto* slogan = dynamic_cast<player::MovieClip*>(root().childAtDepth(3));
    ASSERT_NE(slogan, nullptr);
    EXPECT_EQ(slogan->currentFrame(), 1);

    // The slogan started on its frame 1 at main frame 138, so 123 loops later it shows 124; the
    // next loop wraps to 76.
    runLoops(123);  // main frame 261
    EXPECT_EQ(slogan->currentFrame(), 124);
    runLoops(1);
    EXPECT_EQ(slogan->currentFrame(), 76);
    // It keeps looping on the title screen too, where the main timeline has stopped.
    for (int frame = 0; frame < 3 * 49; ++frame) {
        runLoops(1);
        ASSERT_GE(slogan->currentFrame(), 76);
        ASSERT_LE(slogan->currentFrame(), 124);
    }
    // 147 loops are three full passes of the 49-frame span 76 to 124, so the slogan ends on 76
    // again while the root stays at 300.
    EXPECT_EQ(root().currentFrame(), 300);
    EXPECT_EQ(slogan->currentFrame(), 76);

    // Pressing Play removes the slogan from depth 3.
    tap(kPlayButton);
    EXPECT_EQ(root().childAtDepth(3), nullptr);
}

TEST_F(ClipClassesTest, TheSoundClipRestsOnFrame1UntilAWallHit) {
    startGame();
    auto sonidos = game().sonidos;
    EXPECT_EQ(sonidos->currentFrame(), 1);
    EXPECT_FALSE(sonidos->isPlaying());
    runLoops(10);
    EXPECT_EQ(sonidos->currentFrame(), 1);
    EXPECT_TRUE(takeSounds().empty());

    // With the car at (150, 43) and speed 5, it hits a wall on the next frame.
    placeCar({150, 43});
    game().velocidad = 5;
    runLoops(1);
    EXPECT_EQ(takeSounds(), Sounds{"crash_sound"});
    // A hit sends the clip to frame 2 and plays it; on the following frame it is back on frame 1
    // and stopped.
    EXPECT_EQ(sonidos->currentFrame(), 2);
    EXPECT_TRUE(sonidos->isPlaying());

    runLoops(1);
    EXPECT_EQ(sonidos->currentFrame(), 1);
    EXPECT_FALSE(sonidos->isPlaying());
    runLoops(5);
    EXPECT_EQ(sonidos->currentFrame(), 1);
    EXPECT_TRUE(takeSounds().empty());
}

TEST_F(ClipClassesTest, WallHitsInARowRestartTheCrashSoundEachFrame) {
    startGame();
    placeCar(kInWall);
    // Each frame spent in the wall restarts the sound, so it is reported every frame rather than
    // once.
    for (int frame = 0; frame < 5; ++frame) {
        runLoops(1);
        EXPECT_EQ(takeSounds(), Sounds{"crash_sound"});
        EXPECT_EQ(game().sonidos->currentFrame(), 2);
        EXPECT_TRUE(game().sonidos->isPlaying());
    }
    placeCar(kOpenTrack);
    runLoops(1);
    EXPECT_TRUE(takeSounds().empty());
    EXPECT_EQ(game().sonidos->currentFrame(), 1);
    EXPECT_FALSE(game().sonidos->isPlaying());
}

TEST_F(ClipClassesTest, ARestartPlacesANewSoundClipAtRest) {
    startGame();
    // Kept so the test can show that the replay builds a fresh clip instead of reusing the old
    // one.
    const std::shared_ptr<player::MovieClip> first = game().sonidos;
    placeCar(kInWall);
    runLoops(1);
    winOnNextLoop();
    runLoops(1);
    tap(kPlayButton);
    ASSERT_NE(game().sonidos, nullptr);
    EXPECT_NE(game().sonidos, first);
    EXPECT_EQ(game().sonidos->currentFrame(), 1);
    EXPECT_FALSE(game().sonidos->isPlaying());
}

}  // namespace
}  // namespace game_test
