// From start-up to the title screen: the preloader, the intro with its sounds and its
// slogan, and touches that must not start the game.

#include <gtest/gtest.h>

#include "game_run.hpp"

namespace {

using game_e2e::json;
using game_e2e::Trace;

constexpr std::int64_t kTitleLoop = 300;
constexpr std::int64_t kLastLoop = 420;

const Trace& untouched() {
    return game_e2e::playedOnce("", kLastLoop);
}
const Trace& touched() {
    return game_e2e::playedOnce("intro_taps.txt", kLastLoop);
}

TEST(IntroAndTitle, ThePreloaderPassesOnItsFirstFrame) {
    EXPECT_EQ(untouched()[0]["main_frame"], 1);
    EXPECT_EQ(untouched()[0]["playing"], false);
    EXPECT_EQ(untouched()[0]["enter_frame"], json::array({"loading"}));
    // loading ran once, in loop 1, and let the timeline play on from the next loop.
    EXPECT_EQ(untouched()[1]["main_frame"], 1);
    EXPECT_EQ(untouched()[1]["playing"], true);
    EXPECT_EQ(untouched()[1]["enter_frame"], json::array());
    EXPECT_EQ(untouched()[2]["main_frame"], 2);
}

TEST(IntroAndTitle, MainFrameFComesInLoopFAndTheTitleScreenHolds) {
    for (std::int64_t loop = 2; loop <= kTitleLoop; ++loop) {
        ASSERT_EQ(untouched()[loop]["main_frame"], loop) << "loop " << loop;
        ASSERT_EQ(untouched()[loop]["playing"], loop < kTitleLoop) << "loop " << loop;
    }
    for (std::int64_t loop = kTitleLoop; loop <= kLastLoop; ++loop) {
        const json& record = untouched()[loop];
        ASSERT_EQ(record["main_frame"], kTitleLoop) << "loop " << loop;
        ASSERT_EQ(record["playing"], false);
        ASSERT_EQ(record["bound"], json::array({"empezarjuego"}));
        ASSERT_EQ(record["enter_frame"], json::array()) << "the play button's listener is the only one";
        ASSERT_EQ(record["timers"], json::array());
        ASSERT_EQ(record["contador"], "undefined");
        ASSERT_EQ(record["velocidad"], "NaN");
        ASSERT_TRUE(record["coche"].is_null());
    }
    EXPECT_EQ(untouched()[kTitleLoop - 1]["bound"], json::array());
}

TEST(IntroAndTitle, TheIntroSoundsStartInLoops6And77AndNothingElseIsHeard) {
    for (std::int64_t loop = 0; loop <= kLastLoop; ++loop) {
        const json& sounds = untouched()[loop]["sounds"];
        if (loop == 6) {
            EXPECT_EQ(sounds, json::array({"intro_sound_1"}));
        } else if (loop == 77) {
            EXPECT_EQ(sounds, json::array({"intro_sound_2"}));
        } else {
            EXPECT_EQ(sounds, json::array()) << "loop " << loop;
        }
    }
}

TEST(IntroAndTitle, TheSloganPlaysOnceThenLoops76To124AlsoOnTheTitleScreen) {
    constexpr std::int64_t kPlaced = 138;
    constexpr std::int64_t kFirstLoopBack = kPlaced + 124;  // the loop in which it reaches frame 125
    for (std::int64_t loop = 0; loop < kPlaced; ++loop) {
        ASSERT_TRUE(untouched()[loop]["slogan_frame"].is_null()) << "loop " << loop;
    }
    for (std::int64_t loop = kPlaced; loop < kFirstLoopBack; ++loop) {
        ASSERT_EQ(untouched()[loop]["slogan_frame"], loop - kPlaced + 1) << "loop " << loop;
    }
    for (std::int64_t loop = kFirstLoopBack; loop <= kLastLoop; ++loop) {
        ASSERT_EQ(untouched()[loop]["slogan_frame"], 76 + (loop - kFirstLoopBack) % 49) << "loop " << loop;
    }
    EXPECT_EQ(untouched()[kFirstLoopBack - 1]["slogan_frame"], 124);
    EXPECT_EQ(untouched()[kFirstLoopBack]["slogan_frame"], 76) << "frame 125 is never drawn";
}

TEST(IntroAndTitle, TouchesThatAreNoClickOnJugarChangeNothing) {
    // Taps before the button exists, a finger that slides off it, one that slides onto
    // it, and a second finger on it: loop for loop the same run as without touches.
    for (std::int64_t loop = 0; loop <= kLastLoop; ++loop) {
        ASSERT_EQ(touched()[loop], untouched()[loop]) << "loop " << loop;
    }
}

}  // namespace
