// Loading the content: the movie file read, parsed and checked by the program's own
// loader, as at every start; and the same without the disk, from a text already read,
// to tell the parsing and checking from the reading.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <variant>

#include "app/session.hpp"
#include "bench_fixtures.hpp"
#include "content/movie_loader.hpp"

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

}  // namespace
