#include "player/twips.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace player {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(Twips, CutTowardZero) {
    struct Case {
        double pixels;
        Twips twips;
    };
    constexpr Twips kMax = std::numeric_limits<Twips>::max();
    constexpr Twips kMin = std::numeric_limits<Twips>::min();
    const Case cases[] = {
        {260.95, 5219},
        {260.95 + -5.3e-5, 5218},  // a step of a hair to the left loses a whole twip
        {260.95 + 5.3e-5, 5219},   // and one to the right loses nothing
        {-0.04, 0},
        {-0.06, -1},
        {0.0499, 0},
        {std::nan(""), 0},
        {-0.0, 0},
        {std::numeric_limits<double>::denorm_min(), 0},
        {-std::numeric_limits<double>::denorm_min(), 0},
        {std::numeric_limits<double>::max(), kMax},
        {-std::numeric_limits<double>::max(), kMin},
        {kInfinity, kMax},
        {-kInfinity, kMin},
        {1e300, kMax},
        {-1e300, kMin},
        {107374182.4, kMax},  // just past the stored range
        {-107374182.45, kMin},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pixelsToTwips(c.pixels), c.twips) << c.pixels;
    }
    EXPECT_DOUBLE_EQ(twipsToPixels(5218), 260.9);
}

}  // namespace
}  // namespace player
