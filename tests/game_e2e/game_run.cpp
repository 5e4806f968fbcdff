/*
 * Runs the built program for the end-to-end tests. playScript assembles a headless command line in
 * a scratch folder, adding the input script and the TAMBELORINA_E2E_CONTENT override when present.
 * It then parses the JSON-lines trace and rejects it unless record k is loop k for every loop up
 * to `frames`. playedOnce keeps each trace in a static map so the tests share one run, probe asks
 * the program's probe command about stage points, and the sound helpers count names in a record's
 * "sounds" array.
 */
#include "game_run.hpp"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <utility>

#include "program_run.hpp"

namespace game_e2e {

namespace {

std::filesystem::path scriptPath(const std::string& scriptName) {
    // The script name is appended as a relative path under the GAME_E2E_SCRIPTS_DIR directory.
    return std::filesystem::path(GAME_E2E_SCRIPTS_DIR) / scriptName;
}

// TAMBELORINA_E2E_CONTENT lets a candidate movie be checked against the suite before it
// replaces content/movie.json.
std::vector<std::string> contentOption() {
    const char* content = std::getenv("TAMBELORINA_E2E_CONTENT");
    // An unset or empty variable adds no option, so the program picks its content itself.
    if (content == nullptr || *content == '\0') {
        return {};
    }
    return {"--content", content};
}

std::vector<json> parseLines(const std::string& text) {
    std::vector<json> records;
    for (const std::string& line : app_test::lines(text)) {
        // json::parse throws on a line that is not one JSON document.
        records.push_back(json::parse(line));
    }
    return records;
}

}  // namespace

std::string scriptText(const std::string& scriptName) {
    const std::filesystem::path file = scriptPath(scriptName);
    if (!std::filesystem::is_regular_file(file)) {
        throw std::runtime_error("no input script " + file.string());
    }
    return app_test::readFile(file);
}

Trace playScript(const std::string& scriptName, std::int64_t frames) {
    const app_test::ScratchFolder scratch;
    const std::filesystem::path traceFile = scratch.path() / "trace.jsonl";
    std::vector<std::string> args{"--headless", "--frames", std::to_string(frames), "--trace",
                                  traceFile.string()};
    if (!scriptName.empty()) {
        // Only the throw matters: a missing script fails here, before the program is started.
        scriptText(scriptName);  // a missing script is the suite's fault, not the program's
        args.insert(args.end(), {"--input", scriptPath(scriptName).string()});
    }
    const std::vector<std::string> content = contentOption();
    args.insert(args.end(), content.begin(), content.end());

    const app_test::ProgramRun run = app_test::runTambelorina(args, scratch.path());
    if (run.exitStatus != 0) {
        throw std::runtime_error("tambelorina " + scriptName + " exited with " +
                                 std::to_string(run.exitStatus) + ": " + run.err);
    }
    Trace trace{parseLines(app_test::readFile(traceFile))};
    // lastLoop is size minus one, so frames 365 needs exactly 366 records, loops 0 to 365.
    if (trace.lastLoop() != frames) {
        throw std::runtime_error("the trace of " + scriptName + " ends at loop " +
                                 std::to_string(trace.lastLoop()));
    }
    for (std::int64_t loop = 0; loop <= frames; ++loop) {
        if (trace[loop].at("loop") != loop) {
            throw std::runtime_error("record " + std::to_string(loop) + " is not loop " +
                                     std::to_string(loop));
        }
    }
    return trace;
}

const Trace& playedOnce(const std::string& scriptName, std::int64_t frames) {
    // Keyed by name and frame count: ("", 420) and ("intro_taps.txt", 420) are separate runs. If
    // playScript throws, nothing is stored and a later call plays again.
    static std::map<std::pair<std::string, std::int64_t>, Trace> played;
    const auto key = std::make_pair(scriptName, frames);
    auto found = played.find(key);
    if (found == played.end()) {
        found = played.emplace(key, playScript(scriptName, frames)).first;
    }
    return found->second;
}

std::vector<json> probe(const std::vector<StagePoint>& points) {
    const app_test::ScratchFolder scratch;
    std::vector<std::string> args{"probe"};
    for (const StagePoint& point : points) {
        // The arguments run x1 y1 x2 y2 ..., each coordinate as JSON number text.
        args.push_back(json(point.x).dump());
        args.push_back(json(point.y).dump());
    }
    const std::vector<std::string> content = contentOption();
    args.insert(args.end(), content.begin(), content.end());
    const app_test::ProgramRun run = app_test::runTambelorina(args, scratch.path());
    if (run.exitStatus != 0) {
        throw std::runtime_error("tambelorina probe exited with " + std::to_string(run.exitStatus) + ": " +
                                 run.err);
    }
    std::vector<json> answers = parseLines(run.out);
    // One answer line per point, so answers[i] belongs to points[i].
    if (answers.size() != points.size()) {
        throw std::runtime_error("tambelorina probe answered " + std::to_string(answers.size()) + " of " +
                                 std::to_string(points.size()) + " points");
    }
    return answers;
}

int soundCount(const json& record, const std::string& sound) {
    const json& sounds = record.at("sounds");
    // Every matching entry counts, so a record listing "crash_sound" twice gives 2.
    return static_cast<int>(std::count(sounds.begin(), sounds.end(), json(sound)));
}

bool startsSound(const json& record, const std::string& sound) {
    return soundCount(record, sound) > 0;
}

}  // namespace game_e2e
