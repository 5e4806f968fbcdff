// The game's per-loop cost on the game screen, and the time from a cold start to the
// first drawn frame.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <variant>

#include "app/probe.hpp"
#include "app/session.hpp"
#include "player/clock.hpp"
#include "render/stage_renderer.hpp"

namespace {

std::shared_ptr<const player::MovieDef> loadOrSkip(benchmark::State& state) {
    auto loaded = app::loadGameMovie(std::nullopt);
    if (auto* error = std::get_if<std::string>(&loaded)) {
        state.SkipWithError(error->c_str());
        return nullptr;
    }
    return std::get<std::shared_ptr<const player::MovieDef>>(std::move(loaded));
}

// Points on the arrow pad (the quarters' boxes are in the movie).
constexpr player::Point kUpArrow{184.0, 345.0};
constexpr player::Point kRightArrow{220.0, 376.0};
constexpr player::Point kLeftArrow{150.0, 376.0};
constexpr player::Point kRestartButton{272.0, 452.0};

// Holds Up most of the time and turns now and then, as a player driving laps does:
// each 48 loops, Up for 30, right for 6, Up for 6, left for 6.
void touchesBeforeLoop(player::Player& player, std::int64_t loop) {
    switch (loop % 48) {
        case 0:
            player.pointerDown(0, kUpArrow.x, kUpArrow.y);
            break;
        case 30:
            player.pointerUp(0, kUpArrow.x, kUpArrow.y);
            player.pointerDown(0, kRightArrow.x, kRightArrow.y);
            break;
        case 36:
            player.pointerUp(0, kRightArrow.x, kRightArrow.y);
            player.pointerDown(0, kUpArrow.x, kUpArrow.y);
            break;
        case 42:
            player.pointerUp(0, kUpArrow.x, kUpArrow.y);
            player.pointerDown(0, kLeftArrow.x, kLeftArrow.y);
            break;
        case 47:
            player.pointerUp(0, kLeftArrow.x, kLeftArrow.y);
            break;
        default:
            break;
    }
}

void BM_GameScreenLoop(benchmark::State& state) {
    const auto movie = loadOrSkip(state);
    if (!movie) {
        return;
    }
    player::VirtualClock clock(movie->frameRate);
    auto player = app::makeGamePlayer(movie, clock);
    app::showGameScreen(*player);
    std::int64_t loop = 0;
    std::int64_t wins = 0;
    for (auto _ : state) {
        // The driving sometimes wins a lap; start again at once to stay on the game screen.
        if (player->root()->currentFrame() == app::kGameScreenFrame + 1) {
            ++wins;
            player->pointerUp(0, kUpArrow.x, kUpArrow.y);
            player->pointerDown(0, kRestartButton.x, kRestartButton.y);
            player->pointerUp(0, kRestartButton.x, kRestartButton.y);
        }
        touchesBeforeLoop(*player, loop);
        clock.setLoop(++loop);
        player->runLoop();
    }
    state.counters["wins"] = static_cast<double>(wins);
}
BENCHMARK(BM_GameScreenLoop);

// Driving without crashes: speed 1 and Right held, so the car circles near its start,
// over the edge of the dirt and the finish line, never into a wall.
void BM_GameScreenLoopCircling(benchmark::State& state) {
    const auto movie = loadOrSkip(state);
    if (!movie) {
        return;
    }
    player::VirtualClock clock(movie->frameRate);
    auto player = app::makeGamePlayer(movie, clock);
    app::showGameScreen(*player);
    std::int64_t loop = 0;
    player->pointerDown(0, kUpArrow.x, kUpArrow.y);
    while (loop < 1) {
        clock.setLoop(++loop);
        player->runLoop();
    }
    player->pointerUp(0, kUpArrow.x, kUpArrow.y);
    player->pointerDown(0, kRightArrow.x, kRightArrow.y);
    for (auto _ : state) {
        clock.setLoop(++loop);
        player->runLoop();
    }
}
BENCHMARK(BM_GameScreenLoopCircling);

// Reading the movie file, making the player, loop 0 and drawing it.
void BM_StartUpToFirstDrawnFrame(benchmark::State& state) {
    for (auto _ : state) {
        const auto movie = loadOrSkip(state);
        if (!movie) {
            return;
        }
        player::VirtualClock clock(movie->frameRate);
        auto player = app::makeGamePlayer(movie, clock);
        player->start();
        render::StageRenderer renderer(*movie);
        benchmark::DoNotOptimize(render::renderStage(renderer, player->stage(), 1.0));
    }
}
BENCHMARK(BM_StartUpToFirstDrawnFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
