// Driving the car with the arrow pad, seen only through the trace: speed and steering,
// the step along the heading with its cuts to twentieths of a pixel, the dirt, the walls
// and the crash sound.

#include <gtest/gtest.h>

#include <cmath>

#include "game_run.hpp"

namespace {

using game_e2e::json;
using game_e2e::kSamePlace;
using game_e2e::Trace;

constexpr std::int64_t kFirstGameLoop = 301;  // JUGAR is clicked between loops 300 and 301
constexpr double kStartX = 260.95;
constexpr double kStartY = 295.55;
constexpr double kTwip = 0.05;

double carX(const json& record) {
    return record.at("coche").at("x").get<double>();
}
double carY(const json& record) {
    return record.at("coche").at("y").get<double>();
}
double rotation(const json& record) {
    return record.at("coche").at("rotation").get<double>();
}
double speed(const json& record) {
    return record.at("velocidad").get<double>();
}

// The rotation after `steps` turns of 6 degrees from the start heading, as the car
// reports it (between -180 and 180).
double rotationAfterTurns(int steps) {
    double degrees = std::fmod(180.0 + 6.0 * steps, 360.0);
    if (degrees < 0.0) {
        degrees += 360.0;
    }
    return degrees > 180.0 ? degrees - 360.0 : degrees;
}

// Two headings are the same when they differ by a multiple of 360 degrees.
double headingDifference(double a, double b) {
    const double difference = std::fmod(std::fabs(a - b), 360.0);
    return std::min(difference, 360.0 - difference);
}

// --- speed commands on the right-hand straight ----------------------------------------

struct CommandStep {
    std::int64_t firstLoop;
    std::int64_t lastLoop;
    int evento;
    std::vector<double> speeds;  // one a loop, or one for the whole stretch
};

// What scripts/arrow_controls.txt asks for, loop by loop.
const std::vector<CommandStep> kArrowControls = {
    {301, 301, 0, {0}},
    {302, 304, 37, {0}},  // Left at speed 0: no turn
    {305, 307, 39, {0}},  // Right at speed 0: no turn
    {308, 317, 38, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    {318, 328, 40, {4, 3, 2, 1, -1, -2, -3, -4, -5, -6, -6}},
    {329, 334, 38, {-5, -4, -3, -2, -1, 0}},
    {335, 335, 0, {0}},
    {336, 336, 40, {-1}},  // Down at speed 0
    {337, 337, 38, {0}},
    {338, 345, 0, {0}},               // a press and a release between loops 340 and 341
    {346, 350, 38, {1, 2, 3, 4, 5}},  // the finger slid off and lifted elsewhere; a tree tapped
    {351, 353, 40, {4, 3, 2}},        // a second finger on Up changes nothing
    {354, 355, 0, {2}},               // lifted over Left: no command, the car coasts
    {356, 357, 40, {1, -1}},
    {358, 358, 38, {0}},
    {359, 365, 0, {0}},
};

const Trace& arrowControls() {
    return game_e2e::playedOnce("arrow_controls.txt", 365);
}

TEST(ArrowControls, EachLoopHasTheCommandAndSpeedOfTheButtonsPressed) {
    const Trace& trace = arrowControls();
    for (const CommandStep& step : kArrowControls) {
        for (std::int64_t loop = step.firstLoop; loop <= step.lastLoop; ++loop) {
            const std::size_t index =
                step.speeds.size() == 1 ? 0 : static_cast<std::size_t>(loop - step.firstLoop);
            EXPECT_EQ(trace[loop]["evento"], step.evento) << "loop " << loop;
            EXPECT_EQ(speed(trace[loop]), step.speeds.at(index)) << "loop " << loop;
        }
    }
}

TEST(ArrowControls, TheFirstFrameOfUpMovesTheCarOnePixelUpAndATwipLeft) {
    const Trace& trace = arrowControls();
    for (std::int64_t loop = kFirstGameLoop; loop <= 307; ++loop) {
        EXPECT_EQ(carX(trace[loop]), kStartX) << "loop " << loop;
        EXPECT_EQ(carY(trace[loop]), kStartY) << "loop " << loop;
        EXPECT_EQ(rotation(trace[loop]), 180) << "loop " << loop;
    }
    EXPECT_NEAR(carX(trace[308]), kStartX - kTwip, kSamePlace);
    EXPECT_NEAR(carY(trace[308]), kStartY - 1.0, kSamePlace);
}

TEST(ArrowControls, AtTheStartHeadingEachStepFollowsTheSpeedAndTheCutToTwips) {
    // Forward, sin(180 x 0.017453) > 0 costs a twip to the left and the step up is
    // exact; in reverse the twip is lost on the step down and x keeps its twip.
    const Trace& trace = arrowControls();
    for (std::int64_t loop = kFirstGameLoop + 1; loop <= trace.lastLoop(); ++loop) {
        const double v = speed(trace[loop]);
        const double dx = carX(trace[loop]) - carX(trace[loop - 1]);
        const double dy = carY(trace[loop]) - carY(trace[loop - 1]);
        ASSERT_EQ(rotation(trace[loop]), 180) << "loop " << loop;
        if (v > 0) {
            EXPECT_NEAR(dx, -kTwip, kSamePlace) << "loop " << loop;
            EXPECT_NEAR(dy, -v, kSamePlace) << "loop " << loop;
        } else if (v < 0) {
            EXPECT_NEAR(dx, 0.0, kSamePlace) << "loop " << loop;
            EXPECT_NEAR(dy, -v - kTwip, kSamePlace) << "loop " << loop;
        } else {
            EXPECT_EQ(dx, 0.0) << "loop " << loop;
            EXPECT_EQ(dy, 0.0) << "loop " << loop;
        }
    }
}

TEST(ArrowControls, MiFuncionRunsBeforeMoviendoInEveryLoopOfTheGame) {
    const Trace& trace = arrowControls();
    for (std::int64_t loop = kFirstGameLoop; loop <= trace.lastLoop(); ++loop) {
        ASSERT_EQ(trace[loop]["enter_frame"], json::array({"mi_funcion", "moviendo"})) << "loop " << loop;
        ASSERT_EQ(trace[loop]["timers"], json::array({1})) << "loop " << loop;
        ASSERT_EQ(trace[loop]["sounds"], json::array()) << "loop " << loop;
    }
}

// --- steering -------------------------------------------------------------------------

const Trace& fullCircle() {
    return game_e2e::playedOnce("full_circle.txt", 385);
}

TEST(Steering, AHeldLeftTurnsSixDegreesAFrameAndClosesACircleIn60Frames) {
    const Trace& trace = fullCircle();
    ASSERT_EQ(speed(trace[302]), 1);
    for (int step = 0; step <= 60; ++step) {
        const json& record = trace[302 + step];
        ASSERT_EQ(record["evento"], step == 0 ? 38 : 37) << "step " << step;
        EXPECT_NEAR(headingDifference(rotation(record), rotationAfterTurns(-step)), 0.0, 1e-9)
            << "step " << step;
        EXPECT_EQ(speed(record), 1) << "step " << step;
    }
    // Half way round the car faces down, about a turning circle's width to the left.
    EXPECT_NEAR(headingDifference(rotation(trace[332]), 0.0), 0.0, 1e-9);
    EXPECT_GT(carX(trace[302]) - carX(trace[332]), 15.0);
    // After the full circle it faces up again, near where it began the circle.
    EXPECT_NEAR(headingDifference(rotation(trace[362]), 180.0), 0.0, 1e-9);
    EXPECT_NEAR(carX(trace[362]), carX(trace[302]), 5.0);
    EXPECT_NEAR(carY(trace[362]), carY(trace[302]), 5.0);
}

TEST(Steering, InReverseRightStillTurnsClockwise) {
    const Trace& trace = fullCircle();
    EXPECT_EQ(speed(trace[363]), -1) << "one frame of Down turns 1 into -1";
    EXPECT_NEAR(headingDifference(rotation(trace[363]), rotation(trace[362])), 0.0, 1e-9);
    for (int step = 1; step <= 15; ++step) {
        const json& record = trace[363 + step];
        ASSERT_EQ(record["evento"], 39);
        EXPECT_NEAR(headingDifference(rotation(record), rotationAfterTurns(step)), 0.0, 1e-9)
            << "step " << step;
    }
    // Facing right and reversing, the car now moves to the left.
    EXPECT_LT(carX(trace[385]), carX(trace[380]));
    EXPECT_NEAR(headingDifference(rotation(trace[385]), -90.0), 0.0, 1e-9);
}

TEST(Steering, TheBoundsEncloseThePointAndFacingUpOrDownAreTheStartBox) {
    const Trace& trace = fullCircle();
    int upright = 0;
    for (std::int64_t loop = kFirstGameLoop; loop <= trace.lastLoop(); ++loop) {
        const json& car = trace[loop]["coche"];
        const json& bounds = car["bounds"];
        const double left = bounds["x"].get<double>();
        const double top = bounds["y"].get<double>();
        const double width = bounds["width"].get<double>();
        const double height = bounds["height"].get<double>();
        EXPECT_GT(car["x"].get<double>(), left) << "loop " << loop;
        EXPECT_LT(car["x"].get<double>(), left + width) << "loop " << loop;
        EXPECT_GT(car["y"].get<double>(), top) << "loop " << loop;
        EXPECT_LT(car["y"].get<double>(), top + height) << "loop " << loop;
        const double heading = car["rotation"].get<double>();
        if (headingDifference(heading, 0.0) < 1e-9 || headingDifference(heading, 180.0) < 1e-9) {
            ++upright;
            // x 252.93 to 265.33, y 281.12 to 310.35 at the start.
            EXPECT_NEAR(width, 265.33 - 252.93, 0.01) << "loop " << loop;
            EXPECT_NEAR(height, 310.35 - 281.12, 0.01) << "loop " << loop;
        }
    }
    EXPECT_GT(upright, 3);
    const json& start = trace[kFirstGameLoop]["coche"]["bounds"];
    EXPECT_NEAR(start["x"].get<double>(), 252.93, 0.01);
    EXPECT_NEAR(start["y"].get<double>(), 281.12, 0.01);
}

// --- dirt and the top wall ------------------------------------------------------------

const Trace& topWall() {
    return game_e2e::playedOnce("top_wall.txt", 420);
}

TEST(DirtAndWalls, TheDirtCapsTheSpeedAfterTheMoveAndUpOnDirtMovesTwoPixelsAFrame) {
    const Trace& trace = topWall();
    // Coasting at 5 up the straight; the first loop that ends on the grass still moves 5.
    const std::int64_t onGrass = game_e2e::firstLoop(trace, 307, trace.lastLoop(),
                                                     [](const json& record) { return speed(record) == 1; });
    ASSERT_GT(onGrass, 307);
    EXPECT_NEAR(carY(trace[onGrass - 1]) - carY(trace[onGrass]), 5.0, kSamePlace);
    EXPECT_LT(carY(trace[onGrass]), 29.6) << "the grass starts above y 29.6 on the start column";
    EXPECT_GE(carY(trace[onGrass - 1]), 29.6);
    // Coasting on the grass: 1 px a frame until Up is pressed between loops 365 and 366.
    for (std::int64_t loop = onGrass + 1; loop <= 365; ++loop) {
        EXPECT_NEAR(carY(trace[loop - 1]) - carY(trace[loop]), 1.0, kSamePlace) << "loop " << loop;
        EXPECT_EQ(speed(trace[loop]), 1) << "loop " << loop;
    }
    // Up held on the grass: 2 px a frame and speed 1 at the end of each frame, until
    // the wall.
    const std::int64_t firstCrash = game_e2e::firstLoop(trace, 366, trace.lastLoop(), [](const json& record) {
        return game_e2e::startsSound(record, "crash_sound");
    });
    ASSERT_GT(firstCrash, 367);
    for (std::int64_t loop = 366; loop < firstCrash; ++loop) {
        EXPECT_EQ(trace[loop]["evento"], 38) << "loop " << loop;
        EXPECT_NEAR(carY(trace[loop - 1]) - carY(trace[loop]), 2.0, kSamePlace) << "loop " << loop;
        EXPECT_EQ(speed(trace[loop]), 1) << "loop " << loop;
    }
    // The wall along the start column begins above y 10.7.
    EXPECT_LT(carY(trace[firstCrash - 1]) - 2.0, 10.71);
    EXPECT_GE(carY(trace[firstCrash - 1]) - 2.0, 10.7 - 2.0);
}

TEST(DirtAndWalls, EachWallHitStopsTheCarOneStepBackAndStartsTheCrashSoundOnce) {
    const Trace& trace = topWall();
    int hits = 0;
    for (std::int64_t loop = kFirstGameLoop; loop <= trace.lastLoop(); ++loop) {
        const json& record = trace[loop];
        const int crashes = game_e2e::soundCount(record, "crash_sound");
        ASSERT_LE(crashes, 1) << "loop " << loop;
        EXPECT_EQ(record["sonidos_frame"], crashes == 1 ? 2 : 1) << "loop " << loop;
        if (crashes == 0) {
            continue;
        }
        ++hits;
        // The speed of the step that hit is what Up made of the speed before.
        const double hitSpeed = speed(trace[loop - 1]) + (record["evento"] == 38 ? 1.0 : 0.0);
        EXPECT_EQ(speed(record), 0) << "loop " << loop;
        EXPECT_NEAR(record["yy"].get<double>(), hitSpeed, 1e-6) << "the reversed step, loop " << loop;
        EXPECT_NEAR(carY(record) - carY(trace[loop - 1]), hitSpeed - kTwip, kSamePlace) << "loop " << loop;
        EXPECT_NEAR(carX(record) - carX(trace[loop - 1]), -kTwip, kSamePlace) << "loop " << loop;
    }
    EXPECT_GE(hits, 5) << "Up held against the wall keeps hitting it";
    // Up released between loops 400 and 401: the last hit, then the car rests outside
    // the wall and no more crash sounds start.
    EXPECT_EQ(game_e2e::soundCount(trace[401], "crash_sound"), 1);
    for (std::int64_t loop = 402; loop <= trace.lastLoop(); ++loop) {
        EXPECT_EQ(trace[loop]["sounds"], json::array()) << "loop " << loop;
        EXPECT_EQ(carY(trace[loop]), carY(trace[401])) << "loop " << loop;
    }
}

TEST(DirtAndWalls, CrossingTheLineFirstOnlyRestartsTheLap) {
    const Trace& trace = topWall();
    std::vector<game_e2e::StagePoint> points;
    for (std::int64_t loop = kFirstGameLoop; loop <= 320; ++loop) {
        points.push_back({carX(trace[loop]), carY(trace[loop])});
    }
    const std::vector<json> areas = game_e2e::probe(points);
    int loopsOnTheLine = 0;
    for (std::int64_t loop = kFirstGameLoop; loop <= 320; ++loop) {
        const json& record = trace[loop];
        EXPECT_EQ(record["main_frame"], 301) << "loop " << loop;
        EXPECT_EQ(record["controlpaso"], 0) << "loop " << loop;
        if (areas.at(static_cast<std::size_t>(loop - kFirstGameLoop))["meta"] == true) {
            ++loopsOnTheLine;
            EXPECT_EQ(record["contador"], 0) << "loop " << loop;
            EXPECT_EQ(record["reloj_frame"], 1)
                << "the lap restart sends the clock to frame 1, loop " << loop;
        }
    }
    EXPECT_GE(loopsOnTheLine, 3);
    // The line's lower edge lies 20.92 px ahead of the start: 20 px on (loop 307) the car
    // is short of it, 25 px on (loop 308) it is on the line.
    EXPECT_EQ(areas.at(307 - kFirstGameLoop)["meta"], false);
    EXPECT_EQ(areas.at(308 - kFirstGameLoop)["meta"], true);
}

// --- a wall hit at speed 5 at the start heading ---------------------------------------

const Trace& clusterWall() {
    return game_e2e::playedOnce("cluster_wall.txt", 400);
}

TEST(DirtAndWalls, AHitAtSpeedFiveEndsFourPointNineFiveBelowAndATwipLeft) {
    const Trace& trace = clusterWall();
    // Stopped below the piece, facing up exactly as at the start.
    EXPECT_EQ(speed(trace[390]), 0);
    EXPECT_EQ(rotation(trace[390]), 180);
    EXPECT_EQ(speed(trace[395]), 5);
    for (std::int64_t loop = 388; loop <= 395; ++loop) {
        EXPECT_EQ(trace[loop]["sounds"], json::array()) << "loop " << loop;
    }
    const json& hit = trace[396];
    EXPECT_EQ(hit["evento"], 0);
    EXPECT_EQ(speed(hit), 0);
    EXPECT_EQ(rotation(hit), 180);
    EXPECT_NEAR(carY(hit) - carY(trace[395]), 4.95, kSamePlace);
    EXPECT_NEAR(carX(hit) - carX(trace[395]), -kTwip, kSamePlace);
    EXPECT_EQ(hit["sounds"], json::array({"crash_sound"}));
    EXPECT_EQ(hit["sonidos_frame"], 2);
    // Out of the wall again: no more requests, and the clip rests on frame 1.
    for (std::int64_t loop = 397; loop <= trace.lastLoop(); ++loop) {
        EXPECT_EQ(trace[loop]["sounds"], json::array()) << "loop " << loop;
        EXPECT_EQ(trace[loop]["sonidos_frame"], 1) << "loop " << loop;
        EXPECT_EQ(trace[loop]["coche"], hit["coche"]) << "loop " << loop;
    }
}

}  // namespace
