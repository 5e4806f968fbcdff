/*
 * Tests the two checks behind asking SDL for a window: displayInEnvironment holds when any of its
 * three values is non-empty, and showsWindows turns down the offscreen and dummy drivers.
 */
#include "app/window/sdl_video.hpp"

#include <gtest/gtest.h>

namespace app::window {
namespace {

TEST(SdlVideoTest, AsksForAWindowOnlyWithADisplayOrAChosenDriver) {
    EXPECT_FALSE(displayInEnvironment(nullptr, nullptr, nullptr));
    // Empty strings count as unset, just as null does.
    EXPECT_FALSE(displayInEnvironment("", "", ""));
    EXPECT_TRUE(displayInEnvironment(":0", nullptr, nullptr));
    EXPECT_TRUE(displayInEnvironment(nullptr, "wayland-0", nullptr));
    EXPECT_TRUE(displayInEnvironment(nullptr, nullptr, "kmsdrm"));
}

TEST(SdlVideoTest, DriversThatShowNothingDoNotCountAsADisplay) {
    EXPECT_TRUE(showsWindows("x11"));
    EXPECT_TRUE(showsWindows("wayland"));
    EXPECT_TRUE(showsWindows("KMSDRM"));
    EXPECT_FALSE(showsWindows("offscreen"));
    EXPECT_FALSE(showsWindows("dummy"));
}

}  // namespace
}  // namespace app::window
