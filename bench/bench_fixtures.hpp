#pragma once
// What the benchmarks share: the shipped movie, a player showing the game screen on a
// virtual clock, the points of the arrow pad, and the game's track areas.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "app/virtual_clock_game.hpp"
#include "game/main_timeline.hpp"
#include "player/player.hpp"

namespace bench {

// The movie from the content folder. On a load error the benchmark is marked skipped
// with the loader's message and the result is null.
std::shared_ptr<const player::MovieDef> loadMovieOrSkip(benchmark::State& state);

// Points on the arrow pad and the restart button of the win screen, in stage pixels.
constexpr player::Point kUpArrow{184.0, 345.0};
constexpr player::Point kDownArrow{184.0, 408.0};
constexpr player::Point kRightArrow{220.0, 376.0};
constexpr player::Point kLeftArrow{150.0, 376.0};
constexpr player::Point kRestartButton{272.0, 452.0};

// A player on the game screen, reached as a player reaches it (through the intro and
// the title screen's play button), its loops timed by a virtual clock.
class GameScreen {
  public:
    // The game screen of the shipped movie; null after marking the benchmark skipped
    // when the movie cannot be loaded, its main timeline is not the game's, the title
    // screen's play button does not lead to the game screen, a track area is missing, or
    // the arrow pad's points above do not reach the arrows (the driving would then drive
    // nothing).
    static std::unique_ptr<GameScreen> openOrSkip(benchmark::State& state);

    GameScreen(const GameScreen&) = delete;
    GameScreen& operator=(const GameScreen&) = delete;

    player::Player& player() { return played_.player(); }
    const player::Player& player() const { return played_.player(); }
    const torvenil_fla::MainTimeline& game() const { return *game_; }
    std::int64_t loop() const { return played_.loop(); }
    bool onWinScreen() const;

    // The next loop of the frame loop, one frame period after the last.
    void runLoop();

  private:
    explicit GameScreen(std::shared_ptr<const player::MovieDef> movie);
    // What went wrong on the way; empty once on the game screen.
    std::string playToGameScreen();

    app::VirtualClockGame played_;
    const torvenil_fla::MainTimeline* game_;
};

// Sets the car circling for good: one loop with Up held (speed 1), then Right held.
void startCircling(GameScreen& screen);

// The track areas that the game tests the car's point against once a frame, in the
// order it tests them.
using TrackArea = std::pair<std::string_view, const player::MovieClip*>;
std::array<TrackArea, 5> trackAreas(const torvenil_fla::MainTimeline& game);

}  // namespace bench
