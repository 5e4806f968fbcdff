/*
 * Checks that the player's class registry defines each linked class lazily, on the first frame
 * that places an instance of it, and never again on later games. Registering the classes alone
 * defines none of them.
 */
#include <gtest/gtest.h>

#include "game/s_22.hpp"
#include "game/s_30.hpp"
#include "game/s_42.hpp"
#include "test_movie.hpp"

namespace game_test {
namespace {

using ClassRegistrationTest = GameFixture;

constexpr const char* kMain = "torvenil_fla.MainTimeline";
constexpr const char* kSlogan = "torvenil_fla.S_22";
constexpr const char* kSoundClip = "torvenil_fla.S_30";
constexpr const char* kClock = "torvenil_fla.S_42";

TEST_F(ClassRegistrationTest, EachClassIsDefinedWhenItsLinkPlaysAndOnlyOnce) {
    auto& classes = player().classes();
    // Only the main timeline's class exists before anything plays.
    EXPECT_TRUE(classes.isDefined(kMain));
    EXPECT_FALSE(classes.isDefined(kSlogan));
    EXPECT_FALSE(classes.isDefined(kSoundClip));
    EXPECT_FALSE(classes.isDefined(kClock));

    runUntilMainFrame(138);
    EXPECT_TRUE(classes.isDefined(kSlogan));
    EXPECT_FALSE(classes.isDefined(kClock));

    startGame();
    EXPECT_TRUE(classes.isDefined(kSoundClip));
    EXPECT_TRUE(classes.isDefined(kClock));

    // Three wins and replays re-create the linked clips; each class must still have been defined
    // exactly once.
    for (int game = 0; game < 3; ++game) {
        winOnNextLoop();
        runLoops(1);
        tap(kPlayButton);
    }
    for (const char* name : {kMain, kSlogan, kSoundClip, kClock}) {
        EXPECT_EQ(classes.definitionCount(name), 1) << name;
    }
}

TEST_F(ClassRegistrationTest, LinkedCharactersAreInstancesOfTheirClasses) {
    runUntilMainFrame(138);
    // The clip at depth 3 after main frame 138 is built as its linked class.
    EXPECT_NE(dynamic_cast<torvenil_fla::S_22*>(root().childAtDepth(3)), nullptr);
    startGame();
    EXPECT_NE(dynamic_cast<torvenil_fla::S_30*>(game().sonidos.get()), nullptr);
    EXPECT_NE(dynamic_cast<torvenil_fla::S_42*>(game().reloj.get()), nullptr);
    // Clips linked to no class stay plain clips.
    EXPECT_EQ(dynamic_cast<torvenil_fla::S_42*>(game().coche.get()), nullptr);
}

TEST(ClassRegistration, LooksUpNothingItWasNotAskedFor) {
    player::ClassRegistry classes;
    // Registering only makes classes available: lookUp defines one on demand, returns null for an
    // unknown name, and leaves the others undefined.
    torvenil_fla::registerClasses(classes);
    EXPECT_FALSE(classes.isDefined(kMain));
    EXPECT_EQ(classes.lookUp("torvenil_fla.S_99"), nullptr);
    ASSERT_NE(classes.lookUp(kClock), nullptr);
    EXPECT_TRUE(classes.isDefined(kClock));
    EXPECT_FALSE(classes.isDefined(kSlogan));
}

}  // namespace
}  // namespace game_test
