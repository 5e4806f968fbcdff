/*
 * Turns the program's arguments into one command: help, probe, a window run or a headless run.
 * `parseCommandLine` picks the kind; `parseProbe` and `parseOptions` then walk the words with an
 * `OptionReader`, which splits each option into its table entry and value text. Each value is
 * checked by its own `parse...` function. The first fault found ends parsing and comes back as a
 * `CommandLineError` in the same variant. Checks that need every option, such as whether an option
 * is allowed without --headless and whether a shot's loop falls within --frames, run only after
 * all words are read.
 */
#include "app/command_line.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <set>
#include <system_error>

#include "app/quoted_word.hpp"

namespace app {

namespace {

// The whole word as a whole number; nothing for anything else (signs other than a
// leading minus, fractions, exponents, spaces). Out-of-range values are told apart so
// that the message can say the number is too large rather than not a number.
struct WholeNumber {
    // Meaningful only when `outOfRange` is false; an out-of-range word leaves it 0.
    std::int64_t value = 0;
    bool outOfRange = false;
};
// `std::from_chars` for an integer takes a leading minus but no plus sign, so "+5" stops at once
// and comes back as nothing. For a too-large word it still consumes every digit, which is why the
// end check comes first and "99999999999999999999" reaches the out-of-range case rather than
// nothing.
std::optional<WholeNumber> parseWholeNumber(std::string_view word) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The empty test is needed because for an empty word the stopping point is both the start and
    // the end of the word.
    if (word.empty() || end != word.data() + word.size()) {
        return std::nullopt;
    }
    if (error == std::errc::result_out_of_range) {
        return WholeNumber{0, true};
    }
    if (error != std::errc{}) {
        return std::nullopt;
    }
    return WholeNumber{value, false};
}

// The whole word as a number, or nothing when it is not one. NaN, the infinities and
// values beyond a double's range come back as non-finite numbers.
std::optional<double> parseNumber(std::string_view word) {
    // Takes the general format: fractions, exponents, and the words for NaN and infinity. An
    // out-of-range word is turned into positive infinity, so callers reject it with their
    // finiteness checks.
    double value = 0.0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (word.empty() || end != word.data() + word.size()) {
        return std::nullopt;
    }
    if (error == std::errc::result_out_of_range) {
        return std::numeric_limits<double>::infinity();
    }
    if (error != std::errc{}) {
        return std::nullopt;
    }
    return value;
}

// A Flag must not carry "=value"; a Value needs one, either after "=" or as the next word.
enum class OptionKind { Flag, Value };

struct OptionRule {
    std::string_view name;
    OptionKind kind;
    // When false, `parseOptions` rejects a second use of the option. In the table only --shot sets
    // it.
    bool repeatable = false;
};

// Searched in order by `findOption`. A new option needs an entry here and a branch in
// `parseOptions`, and the `usageText` should be updated to match.
constexpr OptionRule kOptions[] = {
    {"--headless", OptionKind::Flag}, {"--frames", OptionKind::Value},     {"--input", OptionKind::Value},
    {"--trace", OptionKind::Value},   {"--shot", OptionKind::Value, true}, {"--scale", OptionKind::Value},
    {"--mute", OptionKind::Flag},     {"--content", OptionKind::Value},    {"--draw", OptionKind::Flag},
    {"--no-cache", OptionKind::Flag}, {"--threads", OptionKind::Value},
};

// Exact match on the whole name. The pointer returned points into the static table, so it stays
// valid for the program's life.
const OptionRule* findOption(std::string_view name) {
    for (const OptionRule& option : kOptions) {
        if (option.name == name) {
            return &option;
        }
    }
    return nullptr;
}

struct ParsedOption {
    const OptionRule* option = nullptr;
    // A view into the caller's words, so those words must outlive this value.
    std::string_view value;  // empty for a flag
};

// Walks the words one option at a time, taking each option's value from after "=" or
// from the next word.
class OptionReader {
  public:
    // Keeps only a view of the words; the caller's array must outlive the reader.
    explicit OptionReader(std::span<const std::string_view> words) : words_(words) {}

    bool done() const { return next_ >= words_.size(); }
    // Requires `!done()`.
    std::string_view peek() const { return words_[next_]; }
    void skip() { ++next_; }

    // The name is the text before the first "=", so "--frames=10" and "--frames 10" both give
    // "--frames" with "10". A next word starting with "--" is never taken as a value. So "--frames
    // --headless" and "--frames=" both end in "needs a value". A word like "-5" is taken, because
    // it starts with only one dash.
    std::variant<ParsedOption, CommandLineError> read() {
        const std::string_view word = words_[next_++];
        const std::size_t equals = word.find('=');
        const std::string_view name = word.substr(0, equals);
        const OptionRule* option = findOption(name);
        if (option == nullptr) {
            // Only the unknown name goes through `shownText`; later messages print `name` as is,
            // since it equals a table entry.
            return CommandLineError{shownText(name) + ": unknown option (see --help)"};
        }
        if (option->kind == OptionKind::Flag) {
            if (equals != std::string_view::npos) {
                return CommandLineError{std::string(name) + ": takes no value"};
            }
            return ParsedOption{option, {}};
        }
        std::string_view value;
        if (equals != std::string_view::npos) {
            value = word.substr(equals + 1);
        } else if (!done() && !peek().starts_with("--")) {
            value = words_[next_++];
        }
        if (value.empty()) {
            return CommandLineError{std::string(name) + ": needs a value"};
        }
        return ParsedOption{option, value};
    }

  private:
    std::span<const std::string_view> words_;
    std::size_t next_ = 0;
};

// A non-number and a number outside kMinScale..kMaxScale (inclusive) get different messages. The
// range text is written into the message by hand, so it must match those constants.
std::variant<double, CommandLineError> parseScale(std::string_view value) {
    const std::optional<double> scale = parseNumber(value);
    if (!scale) {
        return CommandLineError{"--scale: " + quotedWord(value) + " is not a number"};
    }
    if (!std::isfinite(*scale) || *scale < kMinScale || *scale > kMaxScale) {
        return CommandLineError{"--scale: " + quotedWord(value) + " is not from 0.0625 (1/16) to 16"};
    }
    return *scale;
}

// Zero is accepted: the run then has only loop 0.
std::variant<std::int64_t, CommandLineError> parseFrames(std::string_view value) {
    const std::optional<WholeNumber> frames = parseWholeNumber(value);
    if (!frames) {
        return CommandLineError{"--frames: " + quotedWord(value) + " is not a whole number"};
    }
    if (frames->outOfRange || frames->value > kMaxFrames) {
        return CommandLineError{"--frames: " + shownText(value) + " is more than " +
                                std::to_string(kMaxFrames)};
    }
    if (frames->value < 0) {
        return CommandLineError{"--frames: " + shownText(value) + " is negative"};
    }
    return frames->value;
}

// The result lies within 1..kMostThreads, so the cast to int keeps the value. When the option is
// absent, `parseOptions` keeps its own default of 0.
std::variant<int, CommandLineError> parseThreads(std::string_view value) {
    const std::optional<WholeNumber> threads = parseWholeNumber(value);
    if (!threads) {
        return CommandLineError{"--threads: " + quotedWord(value) + " is not a whole number"};
    }
    if (threads->outOfRange || threads->value < 1 || threads->value > kMostThreads) {
        return CommandLineError{"--threads: " + quotedWord(value) + " is not from 1 to " +
                                std::to_string(kMostThreads)};
    }
    return static_cast<int>(threads->value);
}

// "K:FILE"; the loop's range is checked once --frames is known.
std::variant<ShotRequest, CommandLineError> parseShot(std::string_view value) {
    const std::size_t colon = value.find(':');
    const std::optional<WholeNumber> loop =
        colon == std::string_view::npos ? std::nullopt : parseWholeNumber(value.substr(0, colon));
    if (!loop) {
        return CommandLineError{"--shot: " + quotedWord(value) + " is not LOOP:FILE"};
    }
    // `colon` cannot be npos here, since `loop` would then be empty.
    if (colon + 1 == value.size()) {
        return CommandLineError{"--shot: " + quotedWord(value) + " names no file"};
    }
    if (loop->outOfRange) {
        return CommandLineError{"--shot: loop " + shownText(value.substr(0, colon)) + " is too large"};
    }
    return ShotRequest{loop->value, std::filesystem::path(value.substr(colon + 1))};
}

// Gets the words after "probe". A bare word must be a finite number. A word starting with "--"
// goes through `OptionReader`, and only --content is kept. The numbers are paired in order: "10 20
// 30 40" gives the points (10, 20) and (30, 40).
std::variant<Command, CommandLineError> parseProbe(std::span<const std::string_view> words) {
    ProbeCommand probe;
    std::vector<double> numbers;
    OptionReader reader(words);
    while (!reader.done()) {
        if (!reader.peek().starts_with("--")) {
            const std::string_view word = reader.peek();
            reader.skip();
            const std::optional<double> number = parseNumber(word);
            if (!number) {
                return CommandLineError{"probe: " + quotedWord(word) + " is not a number"};
            }
            if (!std::isfinite(*number)) {
                return CommandLineError{"probe: " + quotedWord(word) + " is not a finite number"};
            }
            numbers.push_back(*number);
            continue;
        }
        auto next = reader.read();
        if (auto* error = std::get_if<CommandLineError>(&next)) {
            return *error;
        }
        const ParsedOption& parsed = std::get<ParsedOption>(next);
        // The reader accepts any known option, so this check filters the rest. A value option such
        // as "--scale 2" has already consumed its "2" before this error is returned.
        if (parsed.option->name != "--content") {
            return CommandLineError{std::string(parsed.option->name) + ": not an option of probe"};
        }
        if (probe.content) {
            return CommandLineError{"--content: given more than once"};
        }
        probe.content = std::filesystem::path(parsed.value);
    }
    if (numbers.empty()) {
        return CommandLineError{"probe: needs at least one pair of numbers X Y"};
    }
    if (numbers.size() % 2 != 0) {
        return CommandLineError{"probe: needs pairs of numbers X Y, got an odd count (" +
                                std::to_string(numbers.size()) + ")"};
    }
    for (std::size_t i = 0; i < numbers.size(); i += 2) {
        probe.points.push_back({numbers[i], numbers[i + 1]});
    }
    return probe;
}

std::variant<Command, CommandLineError> parseOptions(std::span<const std::string_view> words) {
    bool headless = false;
    bool mute = false;
    bool drawEveryLoop = false;
    // Pictures are kept unless --no-cache is given.
    bool keepPictures = true;
    int threads = 0;
    std::optional<std::int64_t> frames;
    std::optional<double> scale;
    std::optional<std::filesystem::path> content, input, trace;
    std::vector<ShotRequest> shots;
    // Holds views of the table's names, not of the caller's words. Repeatable options are never
    // inserted.
    std::set<std::string_view> seen;

    OptionReader reader(words);
    while (!reader.done()) {
        const std::string_view word = reader.peek();
        // Only `parseCommandLine` recognizes "probe", and only as the first word, so here it gets
        // its own message.
        if (!word.starts_with("--")) {
            if (word == "probe") {
                return CommandLineError{"probe: must be the first argument"};
            }
            return CommandLineError{quotedWord(word) + ": unexpected argument (see --help)"};
        }
        auto next = reader.read();
        if (auto* error = std::get_if<CommandLineError>(&next)) {
            return *error;
        }
        const auto [option, value] = std::get<ParsedOption>(next);
        if (!option->repeatable && !seen.insert(option->name).second) {
            return CommandLineError{std::string(option->name) + ": given more than once"};
        }
        if (option->name == "--headless") {
            headless = true;
        } else if (option->name == "--mute") {
            mute = true;
        } else if (option->name == "--draw") {
            drawEveryLoop = true;
        } else if (option->name == "--no-cache") {
            keepPictures = false;
        } else if (option->name == "--frames") {
            auto parsed = parseFrames(value);
            if (auto* error = std::get_if<CommandLineError>(&parsed)) {
                return *error;
            }
            frames = std::get<std::int64_t>(parsed);
        } else if (option->name == "--threads") {
            auto parsed = parseThreads(value);
            if (auto* error = std::get_if<CommandLineError>(&parsed)) {
                return *error;
            }
            threads = std::get<int>(parsed);
        } else if (option->name == "--scale") {
            auto parsed = parseScale(value);
            if (auto* error = std::get_if<CommandLineError>(&parsed)) {
                return *error;
            }
            scale = std::get<double>(parsed);
        } else if (option->name == "--shot") {
            auto parsed = parseShot(value);
            if (auto* error = std::get_if<CommandLineError>(&parsed)) {
                return *error;
            }
            shots.push_back(std::get<ShotRequest>(parsed));
        } else if (option->name == "--content") {
            content = std::filesystem::path(value);
        } else if (option->name == "--input") {
            input = std::filesystem::path(value);
        } else if (option->name == "--trace") {
            trace = std::filesystem::path(value);
        }
    }

    // The test looks in `seen`, so it sees only the non-repeatable options that were given.
    if (!headless) {
        for (std::string_view headlessOnly :
             {"--frames", "--input", "--trace", "--shot", "--draw", "--no-cache", "--threads"}) {
            if (seen.contains(headlessOnly)) {
                return CommandLineError{std::string(headlessOnly) + ": only with --headless"};
            }
        }
        // A scale of 0.0 stands for no --scale given; the usage text says the window then sizes
        // the stage to the screen.
        return WindowCommand{content, scale.value_or(0.0), mute};
    }
    if (!frames) {
        return CommandLineError{"--headless: needs --frames N"};
    }
    // Shot loops are checked here rather than in `parseShot`, because --frames may come after
    // --shot. The allowed range 0..frames includes both ends.
    for (const ShotRequest& shot : shots) {
        if (shot.loop < 0 || shot.loop > *frames) {
            return CommandLineError{"--shot: loop " + std::to_string(shot.loop) + " is outside 0.." +
                                    std::to_string(*frames) + " (the loops of --frames " +
                                    std::to_string(*frames) + ")"};
        }
    }
    // --mute is accepted: a headless run never plays sound anyway.
    return HeadlessCommand{content,       *frames,      input,  trace, std::move(shots), scale.value_or(1.0),
                           drawEveryLoop, keepPictures, threads};
}

}  // namespace

// --help or -h anywhere wins over every other word, so "--bogus --help" still shows help. "probe"
// counts only as the first word.
std::variant<Command, CommandLineError> parseCommandLine(std::span<const std::string_view> args) {
    for (std::string_view word : args) {
        if (word == "--help" || word == "-h") {
            return HelpCommand{};
        }
    }
    if (!args.empty() && args.front() == "probe") {
        return parseProbe(args.subspan(1));
    }
    return parseOptions(args);
}

// Written by hand. Keep it in step with kOptions, the range constants and the error messages
// above.
std::string usageText() {
    return R"(Usage:
  tambelorina [--scale S] [--mute] [--content DIR_OR_FILE]
      Plays the game in a window. --scale S draws the 320 x 480 stage S times as
      large (default: as large as the screen allows); --mute plays no sound.
  tambelorina --headless --frames N [--input FILE] [--trace FILE] [--shot K:FILE.png]...
              [--scale S] [--draw] [--no-cache] [--threads N] [--content DIR_OR_FILE]
      Runs loop 0 (start-up) and loops 1 to N on a virtual clock, with no window and
      no sound. --input FILE delivers the touches of a script ("-": the standard
      input), one per line: "K down|move|up X Y [finger=F]", after loop K, lines in
      the order of their loops; "#" starts a comment. A line takes at most 1024 bytes,
      a loop at most 1000 lines.
      --trace FILE writes one JSON object per loop ("-": the standard output).
      --shot K:FILE.png writes the stage as drawn at the end of loop K, at --scale S
      (from 1/16 to 16, default 1); give it as often as needed.
      --draw draws every loop at --scale S as the window does, skipping the loops
      that would show the same picture; each trace record gains "draw_us" (the
      microseconds that loop's drawing took, 0 when skipped) and "copy_us" (one
      copy of a buffer of the picture's size in the same loop, the yardstick for
      this machine); shots are then what the window would show.
      --no-cache draws every object at every draw and keeps no pictures.
      --threads N draws with N threads (1 to 64; default one a core, at most 8).
  tambelorina probe X Y [X Y]... [--content DIR_OR_FILE]
      For each stage point, one JSON object: which track areas of the game screen
      hold it and which named button a touch there reaches.
  tambelorina --help
      Shows this text.

--content names the movie file or the folder holding movie.json. A bad command
line, input script or movie file ends the program with status 2.
)";
}

}  // namespace app
