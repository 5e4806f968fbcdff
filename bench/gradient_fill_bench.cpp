// Gradient fills at scales 1 to 4, by cairo's gradient code and from the renderer's
// colour table: the intro's radial background and the asphalt's slanted linear one over
// the whole stage, and a radial fill the size of a tree's crown. Each is also timed against a
// copy of a frame-sized pixel buffer in the same iterations, so that `in_frame_copies`
// (the fill's time over the copy's) can be compared across machines and runs.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "render/cairo_handles.hpp"
#include "render/gradient_fill.hpp"

namespace {

using player::FillStyle;

constexpr double kStageWidth = 320;
constexpr double kStageHeight = 480;

enum class By : std::int64_t { Cairo = 0, Table = 1 };

FillStyle introBackground() {
    FillStyle fill;
    fill.kind = FillStyle::Kind::RadialGradient;
    fill.center = {160.0, 118.05};
    fill.radius = 430;
    fill.stops = {{0.0, {255, 255, 255, 255}},
                  {0.3, {0xF3, 0xFA, 0xFE, 255}},
                  {0.75, {0xCB, 0xE7, 0xF7, 255}},
                  {1.0, {0xA9, 0xD6, 0xF0, 255}}};
    return fill;
}

FillStyle asphalt() {
    FillStyle fill;
    fill.kind = FillStyle::Kind::LinearGradient;
    fill.from = {0.0, 0.0};
    fill.to = {320.0, 480.0};
    fill.stops = {{0.0, {0x6B, 0x6B, 0x6B, 255}}, {1.0, {0x58, 0x58, 0x58, 255}}};
    return fill;
}

FillStyle treeCrown() {
    FillStyle fill;
    fill.kind = FillStyle::Kind::RadialGradient;
    fill.center = {14.0, 14.0};
    fill.radius = 34;
    fill.stops = {{0.0, {0x6C, 0xBF, 0x4F, 255}}, {1.0, {0x2F, 0x7F, 0x32, 255}}};
    return fill;
}

// Fills `area` (x, y, width, height in stage pixels) on a stage-sized surface at
// scale state.range(1), by state.range(0), and reports the time of one fill.
void fillBenchmark(benchmark::State& state, const FillStyle& fill, const double (&area)[4]) {
    const auto by = static_cast<By>(state.range(0));
    const auto scale = static_cast<double>(state.range(1));
    const int width = static_cast<int>(kStageWidth * scale);
    const int height = static_cast<int>(kStageHeight * scale);
    render::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    render::CairoContext cr(cairo_create(surface.get()));
    cairo_scale(cr.get(), scale, scale);
    const render::CairoPattern pattern = render::cairoGradient(fill, 1.0);
    const render::GradientTable table = render::gradientTable(fill.stops, 1.0);
    render::GradientFiller filler;
    const std::vector<std::uint32_t> frame(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                                           0xFF336699U);
    std::vector<std::uint32_t> copy(frame.size());

    using Clock = std::chrono::steady_clock;
    Clock::duration filling{};
    Clock::duration copying{};
    for (auto _ : state) {
        const auto start = Clock::now();
        cairo_new_path(cr.get());
        cairo_rectangle(cr.get(), area[0], area[1], area[2], area[3]);
        if (by == By::Cairo || !filler.fill(cr.get(), fill, table)) {
            if (by == By::Table) {
                state.SkipWithError("the table declined the fill");
                return;
            }
            cairo_set_source(cr.get(), pattern.get());
            cairo_fill(cr.get());
        }
        cairo_surface_flush(surface.get());
        const auto filled = Clock::now();
        std::copy(frame.begin(), frame.end(), copy.begin());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
        const auto copied = Clock::now();
        filling += filled - start;
        copying += copied - filled;
        state.SetIterationTime(std::chrono::duration<double>(filled - start).count());
    }
    state.counters["in_frame_copies"] =
        std::chrono::duration<double>(filling).count() / std::chrono::duration<double>(copying).count();
    state.counters["width"] = width;
    state.counters["height"] = height;
}

void BM_RadialFillWholeStage(benchmark::State& state) {
    fillBenchmark(state, introBackground(), {0, 0, kStageWidth, kStageHeight});
}

void BM_SlantedLinearFillWholeStage(benchmark::State& state) {
    fillBenchmark(state, asphalt(), {0, 0, kStageWidth, kStageHeight});
}

void BM_RadialFillTreeCrown(benchmark::State& state) {
    fillBenchmark(state, treeCrown(), {100, 200, 48, 48});
}

void byAndScale(benchmark::internal::Benchmark* b) {
    b->ArgNames({"by_table", "scale"});
    for (const By by : {By::Cairo, By::Table}) {
        for (std::int64_t scale = 1; scale <= 4; ++scale) {
            b->Args({static_cast<std::int64_t>(by), scale});
        }
    }
    b->UseManualTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_RadialFillWholeStage)->Apply(byAndScale);
BENCHMARK(BM_SlantedLinearFillWholeStage)->Apply(byAndScale);
BENCHMARK(BM_RadialFillTreeCrown)->Apply(byAndScale);

}  // namespace
