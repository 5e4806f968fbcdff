// The one-second lap counter and the clock, and the 30-second limit of a lap.

#include <gtest/gtest.h>

#include <string>

#include "game_run.hpp"

namespace {

using game_e2e::json;
using game_e2e::Trace;

constexpr std::int64_t kSetUpLoop = 300;  // the set-up runs between loops 300 and 301
constexpr std::int64_t kLoopsPerTick = 24;

// The loop in which tick number `tick` is first seen, counted from the set-up: tick 1 is at loop
// 300 + 24 = 324, tick 31 at 300 + 744 = 1044.
std::int64_t tickLoop(int tick) {
    return kSetUpLoop + kLoopsPerTick * tick;
}

// Every LapCounter test reads this trace of clock_timeout.txt, played up to loop 1150.
const Trace& clockTimeout() {
    return game_e2e::playedOnce("clock_timeout.txt", 1150);
}

// Before the first tick (loops 301 to 323) the display is empty and contador is 0. At tick k,
// contador becomes k but the display shows k - 1: tick 3 at loop 372 shows "2" with contador 3.
// The checks stop at loop 1100 because the car leaves the start at 1101 and then crosses the line.
TEST(LapCounter, TheKthTickShowsKMinusOneAndLeavesK) {
    const Trace& trace = clockTimeout();
    for (std::int64_t loop = kSetUpLoop + 1; loop < tickLoop(1); ++loop) {
        ASSERT_EQ(trace[loop]["caja_contador"], "") << "loop " << loop;
        ASSERT_EQ(trace[loop]["contador"], 0) << "loop " << loop;
    }
    for (int tick = 1; tick <= 33; ++tick) {
        const std::int64_t loop = tickLoop(tick);
        EXPECT_EQ(trace[loop]["caja_contador"], std::to_string(tick - 1)) << "tick " << tick;
        EXPECT_EQ(trace[loop]["contador"], tick) << "tick " << tick;
        // Nothing changes between two ticks.
        for (std::int64_t between = loop + 1; between < loop + kLoopsPerTick && between <= 1100; ++between) {
            ASSERT_EQ(trace[between]["caja_contador"], trace[loop]["caja_contador"]) << "loop " << between;
            ASSERT_EQ(trace[between]["contador"], tick) << "loop " << between;
        }
    }
    // For the whole first game up to loop 1100, only timer 1 runs and a holds its identifier 1.
    for (std::int64_t loop = kSetUpLoop + 1; loop <= 1100; ++loop) {
        ASSERT_EQ(trace[loop]["timers"], json::array({1})) << "loop " << loop;
        ASSERT_EQ(trace[loop]["a"], 1);
    }
}

TEST(LapCounter, TheTickThatShows30SendsTheClockToFrame26AndEveryLaterTickAgain) {
    const Trace& trace = clockTimeout();
    // Tick 30 at loop 1020 shows "29" and the clock still loops on frames 1 to 23. Tick 31 at loop
    // 1044 shows "30" and sends the clock to frame 26. The ticks at 1068 and 1092 send it to 26
    // again.
    EXPECT_LE(trace[tickLoop(30)]["reloj_frame"].get<int>(), 23) << "\"29\": still the clock loop";
    EXPECT_EQ(trace[tickLoop(31)]["caja_contador"], "30");
    EXPECT_EQ(trace[tickLoop(31)]["reloj_frame"], 26);
    EXPECT_EQ(trace[tickLoop(32)]["reloj_frame"], 26);
    EXPECT_EQ(trace[tickLoop(33)]["reloj_frame"], 26);
}

TEST(LapCounter, TheClockDrawsFrames1To23ThenTheTimeOutFrames26To47) {
    const Trace& trace = clockTimeout();
    EXPECT_EQ(trace[kSetUpLoop + 1]["reloj_frame"], 2) << "placed on frame 1 by the set-up, one frame played";
    // Before tick 31 the frame steps by one and wraps from 23 back to 1. After it, a tick loop is
    // one where (loop - 300) is a multiple of 24, such as 1068 with 768 = 32 * 24, and it forces
    // frame 26. Any other loop steps by one and wraps from 47 back to 26.
    for (std::int64_t loop = kSetUpLoop + 2; loop <= 1100; ++loop) {
        const int frame = trace[loop]["reloj_frame"].get<int>();
        const int before = trace[loop - 1]["reloj_frame"].get<int>();
        if (loop < tickLoop(31)) {
            EXPECT_EQ(frame, before == 23 ? 1 : before + 1) << "loop " << loop;
        } else if ((loop - kSetUpLoop) % kLoopsPerTick == 0) {
            EXPECT_EQ(frame, 26) << "loop " << loop;
        } else {
            EXPECT_EQ(frame, before == 47 ? 26 : before + 1) << "loop " << loop;
        }
    }
    // This check runs to the end of the trace, past the reset, so frames 24, 25 and 48 are never
    // shown in any phase.
    for (std::int64_t loop = kSetUpLoop + 1; loop <= trace.lastLoop(); ++loop) {
        const int frame = trace[loop]["reloj_frame"].get<int>();
        ASSERT_TRUE(frame != 24 && frame != 25 && frame != 48) << "loop " << loop << " drew frame " << frame;
    }
}

TEST(LapCounter, CrossingTheLineAfterTheTimeOutRestartsTheCountAndTheClock) {
    const Trace& trace = clockTimeout();
    // The car leaves the start at loop 1101 and is on the line from loop 1108 to 1114.
    std::vector<game_e2e::StagePoint> points;
    for (std::int64_t loop = 1101; loop <= 1116; ++loop) {
        points.push_back({trace[loop]["coche"]["x"].get<double>(), trace[loop]["coche"]["y"].get<double>()});
    }
    // The probe result at index (loop - 1101) belongs to that loop's car position, so both loops
    // must cover the same range, 1101 to 1116.
    const std::vector<json> areas = game_e2e::probe(points);
    std::int64_t lastOnTheLine = -1;
    for (std::int64_t loop = 1101; loop <= 1116; ++loop) {
        if (areas.at(static_cast<std::size_t>(loop - 1101))["meta"] == true) {
            lastOnTheLine = loop;
            EXPECT_EQ(trace[loop]["contador"], 0) << "loop " << loop;
            EXPECT_EQ(trace[loop]["reloj_frame"], 1) << "loop " << loop;
            // On the line the display still shows "32", the value from tick 33, even though
            // contador and the clock are reset.
            EXPECT_EQ(trace[loop]["caja_contador"], "32")
                << "the reset leaves the display alone, loop " << loop;
        }
    }
    // This also proves that the probe found the line at all, so the checks inside the loop ran.
    ASSERT_EQ(lastOnTheLine, 1114);
    EXPECT_EQ(trace[1115]["reloj_frame"], 2) << "back in the clock loop";
    EXPECT_EQ(trace[1115]["contador"], 0);
    // tickLoop(34) is loop 1116, two loops after the car leaves the line. tickLoop(35) is 1140,
    // still inside the 1150 loops played.
    EXPECT_EQ(trace[tickLoop(34)]["caja_contador"], "0") << "the first tick after the reset";
    EXPECT_EQ(trace[tickLoop(34)]["contador"], 1);
    EXPECT_EQ(trace[tickLoop(35)]["caja_contador"], "1");
    EXPECT_EQ(trace[tickLoop(35)]["reloj_frame"].get<int>() <= 23, true);
}

// The same slow lap, finishing in the loop of the 30th tick after the car last left the
// line, and one loop later.
const Trace& deadlineWin() {
    // The same lap finishing at loop 1020 (deadline_win) and at loop 1021 (deadline_miss), both
    // played up to loop 1030.
    return game_e2e::playedOnce("deadline_win.txt", 1030);
}
const Trace& deadlineMiss() {
    return game_e2e::playedOnce("deadline_miss.txt", 1030);
}

// Equal to tickLoop(30): 300 + 24 * 30.
constexpr std::int64_t kThirtiethTick = 1020;

// At loop 1019, with controlpaso 2, 29 ticks have passed. The finish at 1020 clears the timer
// before its 30th tick, so contador drops to 0 and the win screen stays up to the end with only
// mi_funcion listening.
TEST(LapDeadline, AFinishInTheLoopOfThe30thTickStillWins) {
    const Trace& trace = deadlineWin();
    const json& before = trace[kThirtiethTick - 1];
    EXPECT_EQ(before["main_frame"], 301);
    EXPECT_EQ(before["controlpaso"], 2);
    EXPECT_EQ(before["contador"], 29);
    EXPECT_EQ(before["caja_contador"], "28");
    const json& win = trace[kThirtiethTick];
    EXPECT_EQ(win["main_frame"], 302);
    EXPECT_EQ(win["contador"], 0) << "the timer was cleared before its 30th tick";
    EXPECT_EQ(win["timers"], json::array());
    EXPECT_EQ(win["controlpaso"], 2);
    EXPECT_EQ(win["velocidad"], 0);
    for (std::int64_t loop = kThirtiethTick; loop <= trace.lastLoop(); ++loop) {
        ASSERT_EQ(trace[loop]["main_frame"], 302) << "loop " << loop;
        ASSERT_EQ(trace[loop]["contador"], 0) << "loop " << loop;
        ASSERT_EQ(trace[loop]["enter_frame"], json::array({"mi_funcion"})) << "loop " << loop;
    }
}

// One loop later, the 30th tick fires first (contador 30, display "29"). The finish at 1021 then
// only resets the lap: controlpaso, contador and the clock go back to start values, the display
// keeps "29", and timer 1 and both listeners stay.
TEST(LapDeadline, OneLoopLaterTheFinishOnlyRestartsTheLap) {
    const Trace& trace = deadlineMiss();
    const json& tick = trace[kThirtiethTick];
    EXPECT_EQ(tick["main_frame"], 301);
    EXPECT_EQ(tick["controlpaso"], 2);
    EXPECT_EQ(tick["contador"], 30);
    EXPECT_EQ(tick["caja_contador"], "29");
    EXPECT_LE(tick["reloj_frame"].get<int>(), 23) << "the time-out message comes only with the next tick";
    const json& reset = trace[kThirtiethTick + 1];
    EXPECT_EQ(reset["main_frame"], 301);
    EXPECT_EQ(reset["controlpaso"], 0);
    EXPECT_EQ(reset["contador"], 0);
    EXPECT_EQ(reset["reloj_frame"], 1);
    EXPECT_EQ(reset["caja_contador"], "29");
    EXPECT_EQ(reset["timers"], json::array({1}));
    EXPECT_EQ(reset["enter_frame"], json::array({"mi_funcion", "moviendo"}));
}

// The two traces are compared up to loop 900, before their inputs differ. After that, controlpaso
// must reach 1, then 2, and must never fall back to 0 before loop 1020.
TEST(LapDeadline, BothRunsMatchLoopForLoopUntilTheSecondWaitsOneLoopMore) {
    // The slow lap passes the checkpoints in order and touches the line only at the start.
    const Trace& win = deadlineWin();
    const Trace& miss = deadlineMiss();
    for (std::int64_t loop = 0; loop <= 900; ++loop) {
        json left = win[loop];
        json right = miss[loop];
        ASSERT_EQ(left, right) << "loop " << loop;
    }
    const std::int64_t control1 =
        game_e2e::firstLoop(win, 301, 1019, [](const json& r) { return r["controlpaso"] == 1; });
    const std::int64_t control2 =
        game_e2e::firstLoop(win, 301, 1019, [](const json& r) { return r["controlpaso"] == 2; });
    ASSERT_GT(control1, 0);
    EXPECT_GT(control2, control1);
    for (std::int64_t loop = control1; loop < 1020; ++loop) {
        ASSERT_GE(win[loop]["controlpaso"], 1) << "no lap restart on the way round, loop " << loop;
    }
}

}  // namespace
