/*
 * Tests the command-line parser: which command each word list yields, its defaults and values, and
 * the exact message for each rejected input. Two tests also run the built program to check how a
 * bad command line and --help end, on which stream and with which exit status.
 */
#include "app/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_run.hpp"

namespace {

using app::Command;
using app::CommandLineError;

std::variant<Command, CommandLineError> parse(const std::vector<std::string>& words) {
    // The views point into `words`, which stays alive for the whole parse.
    const std::vector<std::string_view> views(words.begin(), words.end());
    return app::parseCommandLine(views);
}

// On an error, or on another kind of command, this records a failure and returns a default Wanted,
// so the caller's later field checks still run.
template <class Wanted>
Wanted parseAs(const std::vector<std::string>& words) {
    auto parsed = parse(words);
    if (auto* error = std::get_if<CommandLineError>(&parsed)) {
        ADD_FAILURE() << "unexpected error: " << error->message;
        return {};
    }
    const Command& command = std::get<Command>(parsed);
    EXPECT_TRUE(std::holds_alternative<Wanted>(command));
    return std::holds_alternative<Wanted>(command) ? std::get<Wanted>(command) : Wanted{};
}

// An empty command line gives a window command with scale 0, sound on and no content.
TEST(CommandLine, NoArgumentsMeansTheWindowFittingTheScreen) {
    const auto window = parseAs<app::WindowCommand>({});
    EXPECT_EQ(window.scale, 0.0);
    EXPECT_FALSE(window.mute);
    EXPECT_FALSE(window.content.has_value());
}

TEST(CommandLine, WindowTakesScaleMuteAndContent) {
    // Both forms are accepted: a value as the next word or after "=".
    const auto window = parseAs<app::WindowCommand>({"--scale", "1.5", "--mute", "--content=/tmp/movie"});
    EXPECT_EQ(window.scale, 1.5);
    EXPECT_TRUE(window.mute);
    EXPECT_EQ(window.content, std::filesystem::path("/tmp/movie"));
}

TEST(CommandLine, HeadlessRunWithEveryOption) {
    const auto run = parseAs<app::HeadlessCommand>(
        {"--headless", "--frames", "302", "--input", "in.txt", "--trace=out.jsonl", "--shot", "0:a.png",
         "--shot", "302:dir/b:c.png", "--scale", "2", "--content", "m.json"});
    EXPECT_EQ(run.frames, 302);
    EXPECT_EQ(run.input, std::filesystem::path("in.txt"));
    EXPECT_EQ(run.trace, std::filesystem::path("out.jsonl"));
    ASSERT_EQ(run.shots.size(), 2u);
    EXPECT_EQ(run.shots[0].loop, 0);
    EXPECT_EQ(run.shots[0].file, std::filesystem::path("a.png"));
    EXPECT_EQ(run.shots[1].loop, 302);
    // Only the first colon splits, so the file part may itself contain colons.
    EXPECT_EQ(run.shots[1].file, std::filesystem::path("dir/b:c.png"));  // only the first colon splits
    EXPECT_EQ(run.scale, 2.0);
    EXPECT_EQ(run.content, std::filesystem::path("m.json"));
    EXPECT_FALSE(run.drawEveryLoop);
    EXPECT_TRUE(run.keepPictures);

    // Threads stay 0 when --threads is not given.
    EXPECT_EQ(run.threads, 0);

    const auto measured = parseAs<app::HeadlessCommand>(
        {"--headless", "--frames", "3", "--no-cache", "--draw", "--threads", "64"});
    EXPECT_TRUE(measured.drawEveryLoop);
    EXPECT_FALSE(measured.keepPictures);
    EXPECT_EQ(measured.threads, 64);
}

TEST(CommandLine, TakesTheStandardInputAsScriptAndTheEndsOfTheScaleRange) {
    // "-" is kept as a plain path; what it means is left to the runner.
    EXPECT_EQ(parseAs<app::HeadlessCommand>({"--headless", "--frames", "1", "--input", "-"}).input,
              std::filesystem::path("-"));
    // Both ends of the scale range are inclusive.
    EXPECT_EQ(parseAs<app::WindowCommand>({"--scale", "0.0625"}).scale, 0.0625);
    EXPECT_EQ(parseAs<app::WindowCommand>({"--scale", "16"}).scale, 16.0);
}

TEST(CommandLine, HeadlessDefaultsToScaleOneAndAcceptsZeroFrames) {
    // The order of options does not matter: --frames may come before --headless. Headless runs
    // default to scale 1, where windows default to 0.
    const auto run = parseAs<app::HeadlessCommand>({"--frames", "0", "--headless"});
    EXPECT_EQ(run.frames, 0);
    EXPECT_EQ(run.scale, 1.0);
    EXPECT_TRUE(run.shots.empty());
    EXPECT_FALSE(run.trace.has_value());
}

TEST(CommandLine, ProbeTakesPairsIncludingNegativeNumbers) {
    // After probe, words starting with '-' are read as numbers, and exponent notation is allowed.
    const auto probe =
        parseAs<app::ProbeCommand>({"probe", "-5", "2.5e1", "260.95", "295.55", "--content", "c"});
    ASSERT_EQ(probe.points.size(), 2u);
    EXPECT_EQ(probe.points[0].x, -5.0);
    EXPECT_EQ(probe.points[0].y, 25.0);
    EXPECT_EQ(probe.points[1].x, 260.95);
    EXPECT_EQ(probe.points[1].y, 295.55);
    EXPECT_EQ(probe.content, std::filesystem::path("c"));
}

TEST(CommandLine, HelpWinsOverEverythingElse) {
    parseAs<app::HelpCommand>({"--help"});
    // --help is honoured even after an unknown option that would otherwise be an error.
    parseAs<app::HelpCommand>({"--headless", "--bogus", "--help"});
    EXPECT_NE(app::usageText().find("--headless --frames N"), std::string::npos);
}

// One rejected command line and the full message expected for it.
struct BadCommandLine {
    std::vector<std::string> words;
    std::string message;  // the whole message the parser gives
};

class BadCommandLines : public ::testing::TestWithParam<BadCommandLine> {};

// The whole message must match, not just a prefix.
TEST_P(BadCommandLines, AreRejectedNamingTheOptionAndTheReason) {
    auto parsed = parse(GetParam().words);
    ASSERT_TRUE(std::holds_alternative<CommandLineError>(parsed));
    EXPECT_EQ(std::get<CommandLineError>(parsed).message, GetParam().message);
}

// The cases show that "--x=v" and "--x v" give the same messages, that an option name in a value's
// place counts as a missing value, that numbers past the type's range are reported as over the
// limit, that long values are cut to 40 characters plus their byte count, that non-ASCII bytes are
// printed as \x escapes, and that a shot's loop is checked against --frames whatever their order.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, BadCommandLines,
    ::testing::Values(
        BadCommandLine{{"--bogus"}, "--bogus: unknown option (see --help)"},
        BadCommandLine{{"--bogus=3"}, "--bogus: unknown option (see --help)"},
        BadCommandLine{{"stray"}, "\"stray\": unexpected argument (see --help)"},
        BadCommandLine{{"--headless", "probe", "1", "2"}, "probe: must be the first argument"},
        BadCommandLine{{"--headless"}, "--headless: needs --frames N"},
        BadCommandLine{{"--headless", "--frames"}, "--frames: needs a value"},
        BadCommandLine{{"--headless", "--frames="}, "--frames: needs a value"},
        BadCommandLine{{"--headless", "--frames", "--trace", "t"}, "--frames: needs a value"},
        BadCommandLine{{"--headless", "--frames", "ten"}, "--frames: \"ten\" is not a whole number"},
        BadCommandLine{{"--headless", "--frames", "1.5"}, "--frames: \"1.5\" is not a whole number"},
        BadCommandLine{{"--headless", "--frames", "1e3"}, "--frames: \"1e3\" is not a whole number"},
        BadCommandLine{{"--headless", "--frames", "-1"}, "--frames: -1 is negative"},
        BadCommandLine{{"--headless", "--frames", "10000001"}, "--frames: 10000001 is more than 10000000"},
        BadCommandLine{{"--headless", "--frames", "99999999999999999999999"},
                       "--frames: 99999999999999999999999 is more than 10000000"},
        BadCommandLine{{"--headless", "--frames", "3", "--frames", "4"}, "--frames: given more than once"},
        BadCommandLine{{"--headless", "--frames", "3", "--scale", "big"}, "--scale: \"big\" is not a number"},
        BadCommandLine{{"--headless", "--frames", "3", "--scale", "0"},
                       "--scale: \"0\" is not from 0.0625 (1/16) to 16"},
        BadCommandLine{{"--scale", "-2"}, "--scale: \"-2\" is not from 0.0625 (1/16) to 16"},
        BadCommandLine{{"--scale", "16.5"}, "--scale: \"16.5\" is not from 0.0625 (1/16) to 16"},
        BadCommandLine{{"--scale", "nan"}, "--scale: \"nan\" is not from 0.0625 (1/16) to 16"},
        BadCommandLine{{"--scale", "inf"}, "--scale: \"inf\" is not from 0.0625 (1/16) to 16"},
        BadCommandLine{{"--scale", "1e999"}, "--scale: \"1e999\" is not from 0.0625 (1/16) to 16"},
        BadCommandLine{{"--scale", "0.0624"}, "--scale: \"0.0624\" is not from 0.0625 (1/16) to 16"},
        BadCommandLine{{"--scale", "1e-300"}, "--scale: \"1e-300\" is not from 0.0625 (1/16) to 16"},
        BadCommandLine{{"--bogus\xEF\xBB\xBF"}, "--bogus\\xef\\xbb\\xbf: unknown option (see --help)"},
        BadCommandLine{
            {"--headless", "--frames", "3", "--scale", std::string(50, '1')},
            "--scale: \"" + std::string(40, '1') + "\"...(50 bytes) is not from 0.0625 (1/16) to 16"},
        BadCommandLine{{"--mute=yes"}, "--mute: takes no value"},
        BadCommandLine{{"--frames", "3"}, "--frames: only with --headless"},
        BadCommandLine{{"--trace", "t.jsonl"}, "--trace: only with --headless"},
        BadCommandLine{{"--draw"}, "--draw: only with --headless"},
        BadCommandLine{{"--scale", "3", "--no-cache"}, "--no-cache: only with --headless"},
        BadCommandLine{{"--threads", "2"}, "--threads: only with --headless"},
        BadCommandLine{{"--headless", "--frames", "3", "--threads", "0"},
                       "--threads: \"0\" is not from 1 to 64"},
        BadCommandLine{{"--headless", "--frames", "3", "--threads", "65"},
                       "--threads: \"65\" is not from 1 to 64"},
        BadCommandLine{{"--headless", "--frames", "3", "--threads", "two"},
                       "--threads: \"two\" is not a whole number"},
        BadCommandLine{{"--headless", "--frames", "3", "--draw=yes"}, "--draw: takes no value"},
        BadCommandLine{{"--headless", "--frames", "3", "--draw", "--draw"}, "--draw: given more than once"},
        BadCommandLine{{"--headless", "--frames", "3", "--shot", "a.png"},
                       "--shot: \"a.png\" is not LOOP:FILE"},
        BadCommandLine{{"--headless", "--frames", "3", "--shot", "x:a.png"},
                       "--shot: \"x:a.png\" is not LOOP:FILE"},
        BadCommandLine{{"--headless", "--frames", "3", "--shot", "2:"}, "--shot: \"2:\" names no file"},
        BadCommandLine{{"--headless", "--shot", "4:a.png", "--frames", "3"},
                       "--shot: loop 4 is outside 0..3 (the loops of --frames 3)"},
        BadCommandLine{{"--headless", "--frames", "3", "--shot", "-1:a.png"},
                       "--shot: loop -1 is outside 0..3 (the loops of --frames 3)"},
        BadCommandLine{{"probe"}, "probe: needs at least one pair of numbers X Y"},
        BadCommandLine{{"probe", "1", "2", "3"}, "probe: needs pairs of numbers X Y, got an odd count (3)"},
        BadCommandLine{{"probe", "1", "y"}, "probe: \"y\" is not a number"},
        BadCommandLine{{"probe", "1", "nan"}, "probe: \"nan\" is not a finite number"},
        BadCommandLine{{"probe", "-inf", "1"}, "probe: \"-inf\" is not a finite number"},
        BadCommandLine{{"probe", "1", "2", "--scale", "2"}, "--scale: not an option of probe"},
        BadCommandLine{{"probe", "1", "2", "--content"}, "--content: needs a value"}));

TEST(CommandLine, TheProgramReportsABadCommandLineOnOneLineAndExitsWithTwo) {
    app_test::ScratchFolder scratch;
    // The error goes to standard error as one line prefixed with the program's name, exit status
    // 2, nothing on standard output.
    const auto run = app_test::runTambelorina({"--headless", "--frames", "-3"}, scratch.path());
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.err, "tambelorina: --frames: -3 is negative\n");
    EXPECT_EQ(run.out, "");
}

TEST(CommandLine, TheProgramPrintsItsHelpAndExitsWithZero) {
    app_test::ScratchFolder scratch;
    const auto run = app_test::runTambelorina({"--help"}, scratch.path());
    EXPECT_EQ(run.exitStatus, 0);
    // --help prints exactly the usage text to standard output.
    EXPECT_EQ(run.out, app::usageText());
}

}  // namespace
