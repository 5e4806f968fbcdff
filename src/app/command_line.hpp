#pragma once
// What the command line asks for: the window (no options, or only --scale, --mute and
// --content), a headless run, the probe, or the help text.
//
//   tambelorina [--scale S] [--mute] [--content DIR_OR_FILE]
//   tambelorina --headless --frames N [--input FILE] [--trace FILE] [--shot K:FILE.png]...
//               [--scale S] [--draw] [--no-cache] [--threads N] [--content DIR_OR_FILE]
//   tambelorina probe X Y [X Y]... [--content DIR_OR_FILE]
//   tambelorina --help
//
// An option's value follows it as the next word or after "=" (--frames=300). On a bad
// command line parsing gives one line naming the option and what is wrong with it; a word
// from the command line is quoted in it escaped and cut short (see quoted_word.hpp).
//
// `--input -` reads the input script from the standard input, `--trace -` writes the
// trace to the standard output.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "player/geometry.hpp"

namespace app {

// Beyond this many loops a headless run is surely a typing error (ten million loops
// are almost five days of play).
constexpr std::int64_t kMaxFrames = 10'000'000;
constexpr std::int64_t kMostThreads = 64;
// The scales at which the stage is drawn: below 1/16 the game's stage would be a few
// pixels wide (and a scale rounding it to no pixel at all cannot be drawn); above 16 one
// picture would take hundreds of megabytes.
constexpr double kMinScale = 1.0 / 16.0;
constexpr double kMaxScale = 16.0;

struct ShotRequest {
    std::int64_t loop = 0;
    std::filesystem::path file;
};

struct WindowCommand {
    std::optional<std::filesystem::path> content;
    double scale = 0.0;  // 0: fit the screen
    bool mute = false;
};

struct HeadlessCommand {
    std::optional<std::filesystem::path> content;
    std::int64_t frames = 0;  // the loops after start-up: loops 0 to frames are run
    std::optional<std::filesystem::path> input;
    std::optional<std::filesystem::path> trace;  // "-" is the standard output
    std::vector<ShotRequest> shots;              // in the order given
    double scale = 1.0;
    bool drawEveryLoop = false;  // --draw: as the window draws, timed in the trace
    bool keepPictures = true;    // false with --no-cache
    int threads = 0;             // --threads: drawing threads, 0 for the renderer's choice
};

struct ProbeCommand {
    std::optional<std::filesystem::path> content;
    std::vector<player::Point> points;
};

struct HelpCommand {};

using Command = std::variant<WindowCommand, HeadlessCommand, ProbeCommand, HelpCommand>;

struct CommandLineError {
    std::string message;  // e.g. `--frames: "ten" is not a whole number`
};

// `args` are the words after the program's name.
std::variant<Command, CommandLineError> parseCommandLine(std::span<const std::string_view> args);

std::string usageText();

}  // namespace app
