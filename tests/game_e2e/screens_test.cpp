// Three games in a row through the screens: the title's play button, a won lap, the win
// screen, its restart button, and what every new game starts with.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game_run.hpp"

namespace {

using game_e2e::json;
using game_e2e::Trace;

// Every ThreeGames test reads this trace of winning_laps.txt, played up to loop 1240.
const Trace& threeGames() {
    return game_e2e::playedOnce("winning_laps.txt", 1240);
}

// number is also the timer identifier the game expects in a and in timers. Because it starts at 1,
// kGames[number] is the next game's entry.
struct Game {
    int number;
    std::int64_t firstLoop;  // the first loop after the set-up
    std::int64_t winLoop;    // -1 for a game still running at the end
};

// The set-ups run between loops 300/301, 720/721 and 1160/1161; the second lap is the
// first one 420 loops later, except that Up is held on the last straight.
const Game kGames[] = {{1, 301, 713}, {2, 721, 1126}, {3, 1161, -1}};

// The names are sorted so that the comparison ignores the order in which objects are bound. For
// this reason, kGameScreenFields and kWinScreenFields must be kept in alphabetical order.
std::vector<std::string> sorted(const json& names) {
    std::vector<std::string> result = names.get<std::vector<std::string>>();
    std::sort(result.begin(), result.end());
    return result;
}

const std::vector<std::string> kGameScreenFields = {
    "asfalto",  "bAbajo",   "bArriba",  "bDerecha", "bIzquierda", "caja_contador", "coche",
    "colision", "control1", "control2", "meta",     "reloj",      "sonidos",       "tierra"};
const std::vector<std::string> kWinScreenFields = {"asfalto", "colision",    "control1", "control2",
                                                   "meta",    "reiniciador", "reloj",    "tierra"};

// Each set-up creates a new timer with the next identifier, so game n starts with a == n. The
// set-up also puts the car back at (260.95, 295.55) heading 180, whatever the previous game left.
TEST(ThreeGames, EveryGameStartsAfreshWithOneTimerAndTheListenersInOrder) {
    const Trace& trace = threeGames();
    for (const Game& game : kGames) {
        SCOPED_TRACE("game " + std::to_string(game.number));
        const json& first = trace[game.firstLoop];
        EXPECT_EQ(first["main_frame"], 301);
        EXPECT_EQ(first["playing"], false);
        EXPECT_EQ(first["velocidad"], 0);
        EXPECT_EQ(first["evento"], 0);
        EXPECT_EQ(first["controlpaso"], 0);
        EXPECT_EQ(first["contador"], 0);
        EXPECT_EQ(first["a"], game.number) << "a new timer with a new identifier";
        EXPECT_EQ(first["caja_contador"], "");
        EXPECT_EQ(first["sonidos_frame"], 1);
        EXPECT_EQ(first["coche"]["x"], 260.95);
        EXPECT_EQ(first["coche"]["y"], 295.55);
        EXPECT_EQ(first["coche"]["rotation"], 180);
        EXPECT_EQ(sorted(first["bound"]), kGameScreenFields);

        // For a won game the checks stop on the loop before the win (game 1: 301 to 712). Game 3
        // is still running, so its checks go to the end of the trace (1161 to 1240).
        const std::int64_t last = game.winLoop > 0 ? game.winLoop - 1 : trace.lastLoop();
        for (std::int64_t loop = game.firstLoop; loop <= last; ++loop) {
            ASSERT_EQ(trace[loop]["main_frame"], 301) << "loop " << loop;
            ASSERT_EQ(trace[loop]["enter_frame"], json::array({"mi_funcion", "moviendo"})) << "loop " << loop;
            ASSERT_EQ(trace[loop]["timers"], json::array({game.number})) << "loop " << loop;
            ASSERT_EQ(trace[loop]["a"], game.number) << "loop " << loop;
        }
        // The first tick comes 24 loops after the set-up and shows "0".
        EXPECT_EQ(trace[game.firstLoop + 22]["caja_contador"], "");
        // firstLoop is one loop after the set-up, so firstLoop + 23 is 24 loops after it. For game
        // 1 that is loop 324, which is tickLoop(1) in the lap counter tests.
        EXPECT_EQ(trace[game.firstLoop + 23]["caja_contador"], "0");
        EXPECT_EQ(trace[game.firstLoop + 23]["contador"], 1);
    }
}

// Game 3 is skipped because it has no win. controlpaso must change exactly twice before the win,
// first to 1 and then to 2, and the car's position at each change places the checkpoints.
TEST(ThreeGames, EachLapMeetsControl1ThenControl2ThenTheLine) {
    const Trace& trace = threeGames();
    for (const Game& game : kGames) {
        if (game.winLoop < 0) {
            continue;
        }
        SCOPED_TRACE("game " + std::to_string(game.number));
        std::vector<std::pair<std::int64_t, int>> changes;
        for (std::int64_t loop = game.firstLoop + 1; loop < game.winLoop; ++loop) {
            if (trace[loop]["controlpaso"] != trace[loop - 1]["controlpaso"]) {
                changes.emplace_back(loop, trace[loop]["controlpaso"].get<int>());
            }
        }
        ASSERT_EQ(changes.size(), 2u);
        EXPECT_EQ(changes[0].second, 1);
        EXPECT_EQ(changes[1].second, 2);
        // control1 is met in the top-left corner, control2 low on the left side.
        const json& atControl1 = trace[changes[0].first]["coche"];
        const json& atControl2 = trace[changes[1].first]["coche"];
        EXPECT_LT(atControl1["x"].get<double>(), 135.0);
        EXPECT_LT(atControl1["y"].get<double>(), 127.0);
        EXPECT_LT(atControl2["x"].get<double>(), 113.35);
        EXPECT_GT(atControl2["y"].get<double>(), 380.0);
        EXPECT_EQ(trace[game.winLoop - 1]["controlpaso"], 2);
        EXPECT_LT(trace[game.winLoop - 1]["contador"].get<int>(), 30);
        for (std::int64_t loop = game.firstLoop; loop < game.winLoop; ++loop) {
            ASSERT_EQ(trace[loop]["sounds"], json::array()) << "no wall on the way round, loop " << loop;
        }
    }
    // In game 1 the two checkpoints have been met by loops 434 and 576.
    EXPECT_EQ(trace[434]["controlpaso"], 1);
    EXPECT_EQ(trace[576]["controlpaso"], 2);
}

TEST(ThreeGames, AWinShowsTheWinScreenAndStopsTheCounterAtOnce) {
    const Trace& trace = threeGames();
    for (const Game& game : kGames) {
        if (game.winLoop < 0) {
            continue;
        }
        SCOPED_TRACE("game " + std::to_string(game.number));
        const json& win = trace[game.winLoop];
        EXPECT_EQ(win["main_frame"], 302);
        EXPECT_EQ(win["playing"], false);
        EXPECT_EQ(win["velocidad"], 0);
        EXPECT_EQ(win["contador"], 0);
        EXPECT_EQ(win["controlpaso"], 2);
        EXPECT_EQ(win["a"], game.number) << "a keeps the cleared timer's identifier";
        EXPECT_TRUE(win["coche"].is_null());
        EXPECT_TRUE(win["caja_contador"].is_null());
        EXPECT_TRUE(win["sonidos_frame"].is_null());
        EXPECT_EQ(sorted(win["bound"]), kWinScreenFields);
        // For game 1 this is kGames[1].firstLoop = 721, and for game 2 it is 1161. Game 3 is
        // skipped above, so kGames[3] is never read.
        const std::int64_t restart = kGames[game.number].firstLoop;
        for (std::int64_t loop = game.winLoop; loop < restart; ++loop) {
            ASSERT_EQ(trace[loop]["main_frame"], 302) << "loop " << loop;
            ASSERT_EQ(trace[loop]["timers"], json::array()) << "loop " << loop;
            ASSERT_EQ(trace[loop]["contador"], 0) << "loop " << loop;
            ASSERT_EQ(trace[loop]["enter_frame"], json::array({"mi_funcion"})) << "loop " << loop;
            ASSERT_EQ(trace[loop]["sounds"], json::array()) << "loop " << loop;
            // The clock is not stopped by the win: it keeps looping on frames 1 to 23.
            ASSERT_LE(trace[loop]["reloj_frame"].get<int>(), 23) << "the clock plays on under the win screen";
        }
    }
}

// In game 2, Up (evento 38) is held through the win, and velocidad grows by one each loop on the
// win screen: 0 at loop 1126, 10 at 1136. The next set-up at 1161 resets both velocidad and evento
// to 0.
TEST(ThreeGames, WithUpHeldThroughTheWinTheSpeedGrowsOnTheWinScreenUntilTheRestart) {
    const Trace& trace = threeGames();
    const Game& second = kGames[1];
    EXPECT_EQ(trace[second.winLoop - 1]["evento"], 38);
    // Lifting the finger on the win screen (between loops 1150 and 1151) reaches no arrow.
    for (std::int64_t loop = second.winLoop; loop < kGames[2].firstLoop; ++loop) {
        ASSERT_EQ(trace[loop]["evento"], 38) << "loop " << loop;
        ASSERT_EQ(trace[loop]["velocidad"], loop - second.winLoop) << "loop " << loop;
    }
    EXPECT_EQ(trace[kGames[2].firstLoop]["velocidad"], 0);
    EXPECT_EQ(trace[kGames[2].firstLoop]["evento"], 0);
}

TEST(ThreeGames, TheSecondLapIsTheFirstOne420LoopsLater) {
    // The same inputs on a fresh game screen give the same drive, whatever the first game
    // left behind (xx and yy, the clock's frame).
    const Trace& trace = threeGames();
    // The compared range ends at loop 699 (second game: 1119), before the last straight. There
    // game 2 holds Up and wins at 1126 instead of 713 + 420 = 1133.
    for (std::int64_t loop = 301; loop < 700; ++loop) {
        const json& first = trace[loop];
        const json& second = trace[loop + 420];
        ASSERT_EQ(second["coche"], first["coche"]) << "loop " << loop;
        ASSERT_EQ(second["velocidad"], first["velocidad"]) << "loop " << loop;
        ASSERT_EQ(second["evento"], first["evento"]) << "loop " << loop;
        ASSERT_EQ(second["controlpaso"], first["controlpaso"]) << "loop " << loop;
        ASSERT_EQ(second["caja_contador"], first["caja_contador"]) << "loop " << loop;
    }
}

}  // namespace
