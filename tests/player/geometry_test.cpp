#include "player/geometry.hpp"

#include <gtest/gtest.h>

namespace player {
namespace {

TEST(Geometry, Placeholder) {
    EXPECT_TRUE(true);
}

}  // namespace
}  // namespace player
