// Two games played from loop 0 as a person plays them (scripts/person_two_games.txt):
// the intro runs untouched, one tap on JUGAR, a lap driven with the arrow buttons in
// presses of a few loops, one tap on reiniciar, the same lap again.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game_run.hpp"

namespace {

using game_e2e::json;
using game_e2e::Trace;

const Trace& twoGames() {
    return game_e2e::playedOnce("person_two_games.txt", 1290);
}

struct Game {
    std::int64_t firstLoop = -1;  // the first loop on the game screen
    std::int64_t winLoop = -1;    // the first loop on the win screen
};

// The games as the trace shows them, found rather than assumed, so that a tap that
// misses or a lap that fails shows up as a missing game.
std::vector<Game> gamesIn(const Trace& trace) {
    std::vector<Game> games;
    for (std::int64_t loop = 1; loop <= trace.lastLoop(); ++loop) {
        const json& before = trace[loop - 1]["main_frame"];
        const json& now = trace[loop]["main_frame"];
        if (now == 301 && before != 301) {
            games.push_back({loop, -1});
        } else if (now == 302 && before == 301) {
            games.back().winLoop = loop;
        }
    }
    return games;
}

TEST(PersonTwoGames, TheIntroPlaysUntouchedAndOneTapOnJugarStartsTheFirstGame) {
    const Trace& trace = twoGames();
    for (std::int64_t loop = 1; loop < 300; ++loop) {
        ASSERT_EQ(trace[loop]["main_frame"], loop) << "the intro plays through";
    }
    const std::vector<Game> games = gamesIn(trace);
    ASSERT_EQ(games.size(), 2u);
    for (std::int64_t loop = 300; loop < games[0].firstLoop; ++loop) {
        ASSERT_EQ(trace[loop]["main_frame"], 300) << "the title screen waits, loop " << loop;
        ASSERT_EQ(trace[loop]["playing"], false);
    }
    EXPECT_EQ(games[0].firstLoop, 339);
    EXPECT_EQ(trace[games[0].firstLoop]["a"], 1);
}

TEST(PersonTwoGames, EachLapPassesControl1ThenControl2AndWinsOnTheLineBelow30) {
    const Trace& trace = twoGames();
    const std::vector<Game> games = gamesIn(trace);
    ASSERT_EQ(games.size(), 2u);
    for (std::size_t number = 0; number < games.size(); ++number) {
        SCOPED_TRACE("game " + std::to_string(number + 1));
        const Game& game = games[number];
        ASSERT_GT(game.winLoop, game.firstLoop) << "the lap is won";
        std::vector<int> progress = {trace[game.firstLoop]["controlpaso"].get<int>()};
        for (std::int64_t loop = game.firstLoop; loop < game.winLoop; ++loop) {
            const json& record = trace[loop];
            if (record["controlpaso"] != progress.back()) {
                progress.push_back(record["controlpaso"].get<int>());
            }
            const int command = record["evento"].get<int>();
            ASSERT_TRUE(command == 0 || (command >= 37 && command <= 40)) << "loop " << loop;
        }
        EXPECT_EQ(progress, (std::vector<int>{0, 1, 2}));
        const json& lastOnTrack = trace[game.winLoop - 1];
        EXPECT_LT(lastOnTrack["contador"].get<int>(), 30);
        const json& win = trace[game.winLoop];
        EXPECT_EQ(win["main_frame"], 302);
        EXPECT_EQ(win["controlpaso"], 2);
        EXPECT_EQ(win["contador"], 0);
        EXPECT_EQ(win["timers"], json::array());
        EXPECT_EQ(win["enter_frame"], json::array({"mi_funcion"}));
        // The car crossed the line going up the right-hand straight.
        EXPECT_GT(lastOnTrack["coche"]["x"].get<double>(), 230.0);
        EXPECT_LT(lastOnTrack["coche"]["y"].get<double>(), 300.0);
    }
}

TEST(PersonTwoGames, TheSecondGameIsSetUpAfreshAndDrivesLikeTheFirst) {
    const Trace& trace = twoGames();
    const std::vector<Game> games = gamesIn(trace);
    ASSERT_EQ(games.size(), 2u);
    const json& first = trace[games[0].firstLoop];
    const json& second = trace[games[1].firstLoop];
    EXPECT_EQ(second["velocidad"], 0);
    EXPECT_EQ(second["evento"], 0);
    EXPECT_EQ(second["controlpaso"], 0);
    EXPECT_EQ(second["contador"], 0);
    EXPECT_EQ(second["a"], 2) << "a new timer with a new identifier";
    EXPECT_EQ(second["timers"], json::array({2}));
    EXPECT_EQ(second["enter_frame"], json::array({"mi_funcion", "moviendo"}));
    EXPECT_EQ(second["caja_contador"], "");
    EXPECT_EQ(second["sonidos_frame"], 1);
    EXPECT_EQ(second["bound"], first["bound"]);
    EXPECT_EQ(second["coche"], first["coche"]) << "back at the start, heading up";

    // The same presses from the set-up on give the same drive, loop for loop.
    const std::int64_t shift = games[1].firstLoop - games[0].firstLoop;
    EXPECT_EQ(games[1].winLoop - games[1].firstLoop, games[0].winLoop - games[0].firstLoop);
    for (std::int64_t loop = games[0].firstLoop; loop < games[0].winLoop; ++loop) {
        const json& a = trace[loop];
        const json& b = trace[loop + shift];
        ASSERT_EQ(b["coche"], a["coche"]) << "loop " << loop;
        ASSERT_EQ(b["velocidad"], a["velocidad"]) << "loop " << loop;
        ASSERT_EQ(b["controlpaso"], a["controlpaso"]) << "loop " << loop;
        ASSERT_EQ(b["contador"], a["contador"]) << "loop " << loop;
    }
}

}  // namespace
