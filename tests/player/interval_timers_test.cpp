/*
 * Checks IntervalTimers. setInterval registers a callback with a delay and a start time and
 * returns an id, runDue(now) calls whatever is due, clearInterval stops a timer by id, and
 * running() lists the live ids. In these tests a delay of 1000 spans 1,000,000 time units, as the
 * late-call test shows. The tests cover id numbering, periodic timing against a VirtualClock,
 * skipped late periods, and delays that are zero, negative, NaN or infinite. They also cover
 * timers changed from inside a callback and callbacks that throw.
 */
#include "player/interval_timers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "player/errors.hpp"

namespace player {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(IntervalTimers, IdentifiersCountFromOneAndAreNeverReused) {
    IntervalTimers timers;
    EXPECT_EQ(timers.setInterval([] {}, 10, 0), 1u);
    EXPECT_EQ(timers.setInterval([] {}, 10, 0), 2u);
    timers.clearInterval(2);
    timers.clearInterval(1);
    // Ids keep counting after both are cleared, so the next is 3, not 1.
    EXPECT_EQ(timers.setInterval([] {}, 10, 0), 3u);
    EXPECT_EQ(timers.running(), (std::vector<std::uint32_t>{3}));
    timers.clearInterval(99);  // unknown: nothing happens
    EXPECT_EQ(timers.running().size(), 1u);
}

TEST(IntervalTimers, OneSecondTimerTicksEveryTwentyFourLoops) {
    const VirtualClock clock(24.0);
    IntervalTimers timers;
    std::vector<int> ticks;
    int loop = 5;
    // The callback reads loop by reference, so it records the loop in which runDue called it.
    timers.setInterval([&] { ticks.push_back(loop); }, 1000, clock.timeOfLoop(loop));
    for (loop = 6; loop <= 100; ++loop) {
        timers.runDue(clock.timeOfLoop(loop));
    }
    // Started at loop 5, it ticks 24 loops apart: 29, 53 and 77. The next tick, at 101, lies past
    // the last loop.
    EXPECT_EQ(ticks, (std::vector<int>{29, 53, 77}));
}

TEST(IntervalTimers, LateCallsAreNotMadeUp) {
    IntervalTimers timers;
    int calls = 0;
    timers.setInterval([&] { ++calls; }, 1000, 0);
    timers.runDue(5'000'000);  // five periods late: one call
    EXPECT_EQ(calls, 1);
    timers.runDue(5'999'999);
    EXPECT_EQ(calls, 1);
    // The late call at 5,000,000 sets the next due time to 5,000,000 + 1,000,000.
    timers.runDue(6'000'000);  // the next delay counts from the late call
    EXPECT_EQ(calls, 2);
}

TEST(IntervalTimers, ZeroAndBrokenDelaysRunOncePerLaterLoop) {
    // Each of these delays runs at most once per distinct time: not at the start time 100, once at
    // 101 even though runDue(101) is called twice, and again at 102.
    for (const double delay : {0.0, -5.0, std::nan(""), -kInfinity}) {
        IntervalTimers timers;
        int calls = 0;
        timers.setInterval([&] { ++calls; }, delay, 100);
        timers.runDue(100);  // never in the loop that started it
        EXPECT_EQ(calls, 0) << delay;
        timers.runDue(101);
        timers.runDue(101);
        EXPECT_EQ(calls, 1) << delay;
        timers.runDue(102);
        EXPECT_EQ(calls, 2) << delay;
    }
    IntervalTimers timers;
    int calls = 0;
    timers.setInterval([&] { ++calls; }, kInfinity, 0);
    // An infinite delay is never due, even at 2^62.
    timers.runDue(std::int64_t{1} << 62);
    EXPECT_EQ(calls, 0);
}

TEST(IntervalTimers, ClearIntervalStopsAtOnceEvenLaterInTheSameLoop) {
    IntervalTimers timers;
    std::vector<std::string> calls;
    std::uint32_t second = 0;
    // first is registered earlier and runs before second in the same runDue. It clears second
    // before second's turn, although both were due.
    const std::uint32_t first = timers.setInterval(
        [&] {
            calls.push_back("first");
            timers.clearInterval(second);
        },
        10, 0);
    second = timers.setInterval([&] { calls.push_back("second"); }, 10, 0);
    timers.runDue(1'000'000);
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    EXPECT_EQ(timers.running(), (std::vector<std::uint32_t>{first}));
}

TEST(IntervalTimers, ACallbackMayClearItselfOrStartAnother) {
    IntervalTimers timers;
    std::vector<std::string> calls;
    std::uint32_t self = 0;
    self = timers.setInterval(
        [&] {
            calls.push_back("self");
            timers.clearInterval(self);
            calls.push_back("still running its call");
            // Started with delay 0 at 1,000,000, so it waits for a later time and does not run in
            // the runDue that is calling now.
            timers.setInterval([&] { calls.push_back("started"); }, 0, 1'000'000);
        },
        10, 0);
    timers.runDue(1'000'000);
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "still running its call"}));
    timers.runDue(1'000'001);
    EXPECT_EQ(calls.back(), "started");
}

TEST(IntervalTimers, AFailingCallEndsAloneAndTheTimerGoesOn) {
    IntervalTimers timers;
    int failures = 0;
    int others = 0;
    timers.setInterval(
        [&] {
            ++failures;
            throw TypeError("null object");
        },
        0, 0);
    timers.setInterval([&] { ++others; }, 0, 0);
    // Each runDue gets through both timers, although the first throws every time, and the throw
    // does not leave runDue.
    timers.runDue(1);
    timers.runDue(2);
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(others, 2);
}

}  // namespace
}  // namespace player
