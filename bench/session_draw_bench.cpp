// The two recorded games (tests/game_e2e/scripts/person_two_games.txt, loops 0 to 1290:
// preloader, intro, cross-fade, title, two laps, two win screens, a restart) drawn loop
// by loop as the window draws them, at scales 1 to 4. One iteration is the whole
// session; the counters say how its loops' drawing times spread, in copies of a frame
// of that size timed in the same loops (the yardstick for a shared machine).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "app/input_script.hpp"
#include "app/pointer_action.hpp"
#include "app/virtual_clock_game.hpp"
#include "app/window_like_drawing.hpp"
#include "bench_fixtures.hpp"

#ifndef TAMBELORINA_SESSION_SCRIPT
#error "TAMBELORINA_SESSION_SCRIPT must name the recorded session's input script"
#endif

namespace {

constexpr std::int64_t kLastLoop = 1290;
constexpr double kFourMilliseconds = 4000.0;

// Nearest rank: the smallest value that at least `share` of the sorted values do not exceed.
double percentile(const std::vector<double>& sorted, double share) {
    const auto rank = static_cast<std::size_t>(std::ceil(share * static_cast<double>(sorted.size())));
    return sorted[std::max<std::size_t>(rank, 1) - 1];
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return percentile(values, 0.5);
}

void BM_DrawRecordedSession(benchmark::State& state, bool keepPictures) {
    const double scale = static_cast<double>(state.range(0));
    const auto movie = bench::loadMovieOrSkip(state);
    if (!movie) {
        return;
    }
    auto read = app::readInputScript(TAMBELORINA_SESSION_SCRIPT, kLastLoop);
    if (const auto* error = std::get_if<app::InputScriptError>(&read)) {
        state.SkipWithError(error->message.c_str());
        return;
    }
    const app::InputScript script = std::get<app::InputScript>(std::move(read));

    std::vector<double> draws;
    std::vector<double> copies;
    for (auto _ : state) {
        state.PauseTiming();
        auto game = std::make_unique<app::VirtualClockGame>(movie);
        auto drawing =
            std::make_unique<app::WindowLikeDrawing>(*movie, scale, render::RenderOptions{keepPictures});
        draws.clear();
        copies.clear();
        state.ResumeTiming();
        auto touch = script.touches.cbegin();
        for (std::int64_t loop = 0; loop <= kLastLoop; ++loop) {
            game->playNextLoop();
            const app::LoopDrawTime time = drawing->drawLoop(game->player().stage());
            draws.push_back(time.drawMicroseconds);
            copies.push_back(time.copyMicroseconds);
            for (; touch != script.touches.cend() && touch->loop == loop; ++touch) {
                app::deliverPointer(game->player(), touch->action, touch->finger, touch->x, touch->y);
            }
        }
    }
    if (draws.empty()) {
        return;
    }
    const double copy = median(copies);
    std::sort(draws.begin(), draws.end());
    state.counters["median_copies"] = percentile(draws, 0.50) / copy;
    state.counters["p95_copies"] = percentile(draws, 0.95) / copy;
    state.counters["p99_copies"] = percentile(draws, 0.99) / copy;
    state.counters["worst_copies"] = draws.back() / copy;
    state.counters["loops_over_4ms"] = static_cast<double>(
        std::count_if(draws.begin(), draws.end(), [](double d) { return d > kFourMilliseconds; }));
    state.counters["loops_drawn"] =
        static_cast<double>(std::count_if(draws.begin(), draws.end(), [](double d) { return d > 0.0; }));
    state.counters["copy_us"] = copy;
}

BENCHMARK_CAPTURE(BM_DrawRecordedSession, kept, true)
    ->ArgName("scale")
    ->DenseRange(1, 4)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawRecordedSession, nothing_kept, false)
    ->ArgName("scale")
    ->DenseRange(1, 4)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
