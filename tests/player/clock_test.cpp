/*
 * Checks how VirtualClock turns a loop number and a rate of loops per second into microseconds:
 * exact on whole seconds, floored on fractions, clamped at the int64 limits, and 0 for any rate
 * that is not a positive finite number.
 */
#include "player/clock.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace player {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(VirtualClock, TwentyFourLoopsAreExactlyOneSecond) {
    const VirtualClock clock(24.0);
    EXPECT_EQ(clock.timeOfLoop(0), 0);
    // 1e6 / 24 = 41666.67 floors to 41'666; loop -1 gives -41'666.67, which floors down to -41'667
    // rather than toward zero.
    EXPECT_EQ(clock.timeOfLoop(1), 41'666);
    EXPECT_EQ(clock.timeOfLoop(23), 958'333);
    EXPECT_EQ(clock.timeOfLoop(24), 1'000'000);
    EXPECT_EQ(clock.timeOfLoop(25), 1'041'666);
    EXPECT_EQ(clock.timeOfLoop(24 * 3600), 3'600'000'000);
    // The result, 1e18, is exact even though 24e12 loops times 1e6 would lie outside the int64
    // range.
    EXPECT_EQ(clock.timeOfLoop(std::int64_t{24} * 1'000'000'000'000),
              std::int64_t{1'000'000'000'000'000'000});
    EXPECT_EQ(clock.timeOfLoop(-1), -41'667);  // floor, also before the start
}

TEST(VirtualClock, FollowsItsLoop) {
    VirtualClock clock;
    // The default rate is 24, so loop 48 reads as two seconds.
    clock.setLoop(48);
    EXPECT_EQ(clock.loop(), 48);
    EXPECT_EQ(clock.now(), 2'000'000);
}

TEST(VirtualClock, DefinedForAnyRateAndLoop) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ(VirtualClock(24.0).timeOfLoop(kMax), kMax);
    EXPECT_EQ(VirtualClock(24.0).timeOfLoop(kMin), kMin);
    EXPECT_EQ(VirtualClock(1.0).timeOfLoop(kMax), kMax);
    EXPECT_EQ(VirtualClock(30.0).timeOfLoop(30), 1'000'000);
    EXPECT_NEAR(static_cast<double>(VirtualClock(23.976).timeOfLoop(23976)), 1e9, 1.0);
    EXPECT_EQ(VirtualClock(0.5).timeOfLoop(1), 2'000'000);
    // A tiny rate makes one loop longer than any int64 and clamps to the maximum; a huge rate
    // makes five loops shorter than a microsecond, flooring to 0.
    EXPECT_EQ(VirtualClock(1e-300).timeOfLoop(1), kMax);
    EXPECT_EQ(VirtualClock(1e300).timeOfLoop(5), 0);
    for (const double broken : {0.0, -24.0, std::nan(""), kInfinity}) {
        EXPECT_EQ(VirtualClock(broken).timeOfLoop(100), 0) << broken;
    }
}

}  // namespace
}  // namespace player
