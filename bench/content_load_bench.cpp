// Loading the content: the movie file read, parsed and checked by the program's own
// loader, as at every start; the same without the disk, from a text already read, to
// tell the parsing and checking from the reading; the shapes' hit-test outlines, which
// the loader builds, alone; and a copy of a frame-sized pixel buffer (640 x 960), the
// yardstick that the others are set against in the same run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "app/session.hpp"
#include "bench_fixtures.hpp"
#include "content/movie_loader.hpp"
#include "player/shape.hpp"

namespace {

void BM_LoadMovie(benchmark::State& state) {
    const auto file = app::defaultContentFile();
    std::error_code error;
    const auto bytes = std::filesystem::file_size(file, error);
    for (auto _ : state) {
        if (!bench::loadMovieOrSkip(state)) {
            return;
        }
    }
    if (!error) {
        state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
    }
}
BENCHMARK(BM_LoadMovie)->Unit(benchmark::kMillisecond);

void BM_ParseMovieInMemory(benchmark::State& state) {
    const auto file = app::defaultContentFile();
    std::ifstream input(file, std::ios::binary);
    std::ostringstream text;
    text << input.rdbuf();
    if (!input) {
        state.SkipWithError(("cannot read " + file.string()).c_str());
        return;
    }
    const std::string movie = std::move(text).str();
    for (auto _ : state) {
        auto parsed = content::parseMovie(movie, file.string(), file.parent_path());
        if (const auto* failure = std::get_if<content::LoadError>(&parsed)) {
            state.SkipWithError(failure->message().c_str());
            return;
        }
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(movie.size()));
}
BENCHMARK(BM_ParseMovieInMemory)->Unit(benchmark::kMillisecond);

void BM_BuildOutlines(benchmark::State& state) {
    const auto loaded = bench::loadMovieOrSkip(state);
    if (!loaded) {
        return;
    }
    player::MovieDef movie = *loaded;
    for (auto _ : state) {
        player::buildOutlines(movie);
        benchmark::DoNotOptimize(movie.outlines);
    }
    state.counters["shapes"] = static_cast<double>(movie.outlines.size());
}
BENCHMARK(BM_BuildOutlines)->Unit(benchmark::kMillisecond);

void BM_CopyFrame(benchmark::State& state) {
    const std::vector<std::uint32_t> frame(std::size_t{640} * 960, 0xFF336699U);
    std::vector<std::uint32_t> copy(frame.size());
    for (auto _ : state) {
        std::copy(frame.begin(), frame.end(), copy.begin());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyFrame)->Unit(benchmark::kMillisecond);

}  // namespace
