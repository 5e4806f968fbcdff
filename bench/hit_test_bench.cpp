// Hit tests on the game screen, at points spread over the whole stage (a grid, one point
// every 5 px, at the cells' centres): the test of a point against the shapes of a track
// area that the game makes for the car once a frame per area, the five of one frame
// together, and the search for what a touch reaches (the test behind every press and
// release). Each iteration tests one point; the points are taken in turn.
//
// The share of the grid that each test hits is reported (hit_share) so that a test
// that hits everywhere or nowhere shows.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

#include "bench_fixtures.hpp"
#include "player/pointer_input.hpp"

namespace {

std::vector<player::Point> stageGrid(const player::Stage& stage) {
    constexpr double kStep = 5;
    std::vector<player::Point> points;
    for (double y = kStep / 2; y < stage.stageHeight(); y += kStep) {
        for (double x = kStep / 2; x < stage.stageWidth(); x += kStep) {
            points.push_back({x, y});
        }
    }
    return points;
}

// Runs `test` (which says whether it hit) once an iteration on the grid's points in turn.
template <typename Test>
void testGrid(benchmark::State& state, const std::vector<player::Point>& grid, Test test) {
    std::size_t next = 0;
    std::size_t hits = 0;
    for (auto _ : state) {
        hits += test(grid[next]) ? 1 : 0;
        next = next + 1 == grid.size() ? 0 : next + 1;
    }
    state.counters["points"] = static_cast<double>(grid.size());
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

// hitTestPoint(x, y, true) on one track area, the benchmark's argument being its place
// in the order the game tests them.
void BM_TrackAreaHitTest(benchmark::State& state) {
    const auto screen = bench::GameScreen::openOrSkip(state);
    if (!screen) {
        return;
    }
    const auto [name, area] = bench::trackAreas(screen->game()).at(static_cast<std::size_t>(state.range(0)));
    state.SetLabel(std::string(name));
    testGrid(state, stageGrid(screen->player().stage()),
             [area](player::Point point) { return area->hitTestPoint(point.x, point.y, true); });
}
BENCHMARK(BM_TrackAreaHitTest)->ArgName("area")->DenseRange(0, 4)->Unit(benchmark::kNanosecond);

// The five tests of one frame at one point.
void BM_TrackHitTestsOfOneFrame(benchmark::State& state) {
    const auto screen = bench::GameScreen::openOrSkip(state);
    if (!screen) {
        return;
    }
    const auto areas = bench::trackAreas(screen->game());
    testGrid(state, stageGrid(screen->player().stage()), [&areas](player::Point point) {
        bool any = false;
        for (const auto& [name, area] : areas) {
            any = area->hitTestPoint(point.x, point.y, true) || any;
        }
        return any;
    });
}
BENCHMARK(BM_TrackHitTestsOfOneFrame)->Unit(benchmark::kNanosecond);

// What a touch reaches: the topmost button, text field or filled clip under the point.
// Here a hit is a touch that reaches a button.
void BM_ObjectUnderTouch(benchmark::State& state) {
    const auto screen = bench::GameScreen::openOrSkip(state);
    if (!screen) {
        return;
    }
    const player::Stage& stage = screen->player().stage();
    testGrid(state, stageGrid(stage), [&stage](player::Point point) {
        const player::DisplayObjectPtr reached = player::interactiveObjectAt(stage, point);
        return reached && reached->kind() == player::DisplayKind::Button;
    });
}
BENCHMARK(BM_ObjectUnderTouch)->Unit(benchmark::kNanosecond);

}  // namespace
