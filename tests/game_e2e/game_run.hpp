#pragma once
// Whole-game runs for the end-to-end suite: the built program plays the real movie
// headless with one of the input scripts in scripts/, and the tests read its trace.
//
// A run that does not exit with status 0, or whose trace does not hold one record for
// every loop, throws std::runtime_error with the program's error output, so that the
// test that asked for it fails with the reason.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace game_e2e {

using nlohmann::json;

struct Trace {
    std::vector<json> records;  // records[k] is loop k

    const json& operator[](std::int64_t loop) const { return records.at(static_cast<std::size_t>(loop)); }
    std::int64_t lastLoop() const { return static_cast<std::int64_t>(records.size()) - 1; }
};

// Plays loops 0 to `frames` with scripts/<scriptName> as input ("" for none).
Trace playScript(const std::string& scriptName, std::int64_t frames);

// The same, played once per test program and shared by every test that asks for it.
const Trace& playedOnce(const std::string& scriptName, std::int64_t frames);

// The text of scripts/<scriptName>.
std::string scriptText(const std::string& scriptName);

struct StagePoint {
    double x = 0.0;
    double y = 0.0;
};

// What `tambelorina probe` says of each point, in order.
std::vector<json> probe(const std::vector<StagePoint>& points);

// Positions are kept in twentieths of a pixel; this is how far apart two of them may
// be and still count as the same place (well under one twentieth).
constexpr double kSamePlace = 1e-6;

// Whether the loop's record lists the sound.
bool startsSound(const json& record, const std::string& sound);

// The number of times the loop's record lists the sound.
int soundCount(const json& record, const std::string& sound);

// The first loop in [from, to] for which `test` holds; -1 when there is none.
template <class Test>
std::int64_t firstLoop(const Trace& trace, std::int64_t from, std::int64_t to, Test test) {
    for (std::int64_t loop = from; loop <= to && loop <= trace.lastLoop(); ++loop) {
        if (test(trace[loop])) {
            return loop;
        }
    }
    return -1;
}

}  // namespace game_e2e
