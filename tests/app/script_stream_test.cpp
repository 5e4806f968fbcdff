// Input scripts through the built program: read as a stream whatever their size or
// source, ended at once by anything that is not a script, with short readable messages.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "program_run.hpp"

namespace {

using app_test::ProgramRun;
using app_test::RunOptions;
using app_test::runTambelorina;
using app_test::ScratchFolder;
using namespace std::chrono_literals;

// Writes `chunk` into the pipe once; false when the program no longer reads.
bool writeAll(int pipeFd, const std::string& chunk) {
    // Counts the bytes the pipe has taken so far. write may accept only part of what is asked, so
    // each pass resumes after them.
    std::size_t written = 0;
    while (written < chunk.size()) {
        const ssize_t wrote = write(pipeFd, chunk.data() + written, chunk.size() - written);
        // A signal that interrupts write before any byte goes through gives -1 with EINTR. That is
        // retried rather than read as the program having stopped.
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        // Any other failure, or a write that takes nothing, means the pipe no longer accepts data.
        // Returning false stops the feed, and the pipe is then closed.
        if (wrote <= 0) {
            return false;
        }
        written += static_cast<std::size_t>(wrote);
    }
    return true;
}

// A standard input that never ends: `chunk` again and again.
RunOptions endlessInput(const std::string& chunk) {
    // The feed returns writeAll's result, so the same chunk is written again after each success
    // and the input ends only when the program stops reading.
    RunOptions options;
    options.feed = [chunk](int pipeFd) { return writeAll(pipeFd, chunk); };
    // Shorter than the default 120 seconds, so a program that kept reading this input is reported
    // as timed out after 30 seconds rather than two minutes.
    options.timeLimit = 30s;
    return options;
}

// Each trace line is parsed as one JSON record, so the vector's size is the number of traced
// loops. A line that is not valid JSON makes parse throw and fails the test.
std::vector<nlohmann::json> traceRecords(const std::string& text) {
    std::vector<nlohmann::json> records;
    for (const std::string& line : app_test::lines(text)) {
        records.push_back(nlohmann::json::parse(line));
    }
    return records;
}

// One case of the parameterised test below; `name` becomes the test's name through the
// instantiation's naming lambda.
struct EndlessScript {
    std::string name;
    std::string input;    // the --input argument
    // An empty chunk means no feed at all: the default /dev/null is the standard input and the
    // script comes from the file named by input.
    std::string chunk;    // what the standard input repeats, for "-"
    std::string message;  // the whole error output
};

// Carries only the parameter; each run builds its own scratch folder.
class EndlessScripts : public ::testing::TestWithParam<EndlessScript> {};

// Each case must make the program give up with status 2 and one exact line of error output before
// its time limit, although its input would go on forever.
TEST_P(EndlessScripts, EndAtOnceAtTheFirstLineThatCannotBeValid) {
    ScratchFolder scratch;
    const auto trace = scratch.path() / "trace.jsonl";
    const EndlessScript& script = GetParam();
    const ProgramRun run =
        runTambelorina({"--headless", "--frames", "300", "--input", script.input, "--trace", trace.string()},
                       scratch.path(), script.chunk.empty() ? RunOptions{} : endlessInput(script.chunk));
    // Fatal, because a killed run's status and output are not the program's own answer, and
    // comparing them would only add noise.
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.err, script.message);
    // Nothing held but a line: far below what the endless input would fill.
    EXPECT_LT(run.peakResidentKilobytes, 200 * 1024);
}

INSTANTIATE_TEST_SUITE_P(
    ScriptStream, EndlessScripts,
    ::testing::Values(
        EndlessScript{"ZeroBytesFromAFile", "/dev/zero", "",
                      "/dev/zero:1: the line is longer than 1024 bytes, the longest a line may be\n"},
        EndlessScript{"BinaryOnTheStandardInput", "-", std::string(4096, '\xff'),
                      "-:1: the line is longer than 1024 bytes, the longest a line may be\n"},
        EndlessScript{
            "OneValidLineForeverOnTheStandardInput", "-", "0 move 1 1\n",
            "-:1001: more than 1000 lines for loop 0 (blank and comment lines count), the most one loop "
            "may take\n"},
        EndlessScript{
            "CommentsForeverOnTheStandardInput", "-", "# more to come\n\n",
            "-:1001: more than 1000 lines for loop 0 (blank and comment lines count), the most one loop "
            "may take\n"}),
    [](const auto& instance) { return instance.param.name; });

TEST(ScriptStream, AFiftyMegabyteWordGivesAShortMessageAndTakesNoMemory) {
    ScratchFolder scratch;
    const auto script = scratch.path() / "huge.txt";
    {
        // The inner block closes the stream, flushing every byte to disk before the program opens
        // the file.
        std::ofstream out(script, std::ios::binary);
        out << "1 down ";
        const std::string block(1 << 20, '7');
        for (int megabyte = 0; megabyte < 50; ++megabyte) {
            out << block;
        }
        out << " 1\n";
    }
    const ProgramRun run =
        runTambelorina({"--headless", "--frames", "10", "--input", script.string()}, scratch.path());
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.err,
              script.string() + ":1: the line is longer than 1024 bytes, the longest a line may be\n");
    EXPECT_LT(run.peakResidentKilobytes, 200 * 1024);

    // A word too long for a script line but given as an option: cut in the message.
    const std::string longWord(100'000, '9');
    // The long value is an option, not a script line, so no line limit applies. The message keeps
    // its first 40 characters, gives the byte count and states the 10000000 bound it breaks.
    const ProgramRun option = runTambelorina({"--headless", "--frames", longWord}, scratch.path());
    EXPECT_EQ(option.exitStatus, 2);
    EXPECT_EQ(option.err,
              "tambelorina: --frames: " + std::string(40, '9') + "...(100000 bytes) is more than 10000000\n");
}

TEST(ScriptStream, AByteOrderMarkIsNamedInEscapes) {
    ScratchFolder scratch;
    const auto script = scratch.write("bom.txt",
                                      "\xEF\xBB\xBF"
                                      "300 down 109 364\n300 up 109 364\n");
    const ProgramRun run =
        runTambelorina({"--headless", "--frames", "301", "--input", script.string()}, scratch.path());
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.err, script.string() + ":1: loop \"\\xef\\xbb\\xbf300\" is not a whole number from 0\n");
}

TEST(ScriptStream, ALongValidScriptRunsInTheMemoryOfARunWithoutOne) {
#if defined(__SANITIZE_ADDRESS__)
    // Under the address sanitizer, freed blocks are held back from reuse, which raises the peak
    // whatever the script does.
    GTEST_SKIP()
        << "the address sanitizer keeps freed memory aside: the peak says nothing about the script here";
#endif
    // About 24 MB: 500 hovers in each of 2000 loops (the program once held such a script
    // whole, and a copy of it).
    constexpr int kLoops = 2000;
    // 2000 × 500 = 1,000,000 lines such as "1999 move 319.25 479.5", at most 23 bytes each; every
    // loop from 0 to 1999 gets its 500 moves.
    constexpr int kLinesPerLoop = 500;
    ScratchFolder scratch;
    const auto script = scratch.path() / "long.txt";
    std::uintmax_t size = 0;
    {
        std::ofstream out(script, std::ios::binary);
        // 64 bytes is well above the longest line, so snprintf never cuts one and its return value
        // is the exact length to write.
        char line[64];
        for (int loop = 0; loop < kLoops; ++loop) {
            for (int i = 0; i < kLinesPerLoop; ++i) {
                const int length =
                    std::snprintf(line, sizeof line, "%d move %d.25 %d.5\n", loop, i % 320, i % 480);
                out.write(line, length);
            }
        }
    }
    // Measured after the block above has closed and flushed the stream.
    size = std::filesystem::file_size(script);
    // 20u << 20 is 20 MiB. With a much smaller script, the memory bound below would be too loose
    // to tell a stream from a held copy.
    ASSERT_GT(size, 20u << 20);

    const auto trace = scratch.path() / "trace.jsonl";
    // Both runs play the same 2000 loops, so the difference of their peaks is what reading the
    // script costs.
    const ProgramRun withScript = runTambelorina(
        {"--headless", "--frames", std::to_string(kLoops), "--input", script.string()}, scratch.path());
    const ProgramRun without =
        runTambelorina({"--headless", "--frames", std::to_string(kLoops)}, scratch.path());
    ASSERT_EQ(withScript.exitStatus, 0) << withScript.err;
    ASSERT_EQ(without.exitStatus, 0) << without.err;
    // In kilobytes, and negative when the run with the script peaks lower. For a script of about
    // 24,000 kB the bound below is about 2,400 kB.
    const long grewBy = withScript.peakResidentKilobytes - without.peakResidentKilobytes;
    // RecordProperty adds these numbers as properties to Google Test's report of this test; it
    // takes an int, hence the casts.
    RecordProperty("script_kilobytes", static_cast<int>(size / 1024));
    RecordProperty("peak_kilobytes_with_script", static_cast<int>(withScript.peakResidentKilobytes));
    RecordProperty("peak_kilobytes_without", static_cast<int>(without.peakResidentKilobytes));
    // A tenth of the script's size is far more than the line and the buffers a stream needs.
    EXPECT_LT(grewBy, static_cast<long>(size / 1024 / 10))
        << "peak " << withScript.peakResidentKilobytes << " kB with the script, "
        << without.peakResidentKilobytes << " kB without";
}

// The same script, given by name and given as the standard input, must produce byte-identical
// traces.
TEST(ScriptStream, TheStandardInputIsAScriptLikeAFile) {
    ScratchFolder scratch;
    // A comment line, then a press and a release at one point, both in loop 300.
    const auto script = scratch.write("play.txt", "# press JUGAR\n300 down 109 364\n300 up 109 364\n");
    const auto fromFile = scratch.path() / "file.jsonl";
    const auto fromInput = scratch.path() / "input.jsonl";
    const ProgramRun file = runTambelorina(
        {"--headless", "--frames", "302", "--input", script.string(), "--trace", fromFile.string()},
        scratch.path());
    // Here the standard input is the script file itself, opened by the runner, not a pipe.
    RunOptions piped;
    piped.standardInput = script;
    const ProgramRun input =
        runTambelorina({"--headless", "--frames", "302", "--input", "-", "--trace", fromInput.string()},
                       scratch.path(), piped);
    EXPECT_EQ(file.exitStatus, 0) << file.err;
    EXPECT_EQ(input.exitStatus, 0) << input.err;
    // With --frames 302 there is one record for each loop from 0 through 302, and record 301 is of
    // main frame 301.
    const auto records = traceRecords(app_test::readFile(fromInput));
    ASSERT_EQ(records.size(), 303u);
    EXPECT_EQ(records[301]["main_frame"], 301);
    EXPECT_EQ(app_test::readFile(fromInput), app_test::readFile(fromFile));

    // A pipe named as a file is read once, as the standard input is (a second reading
    // would find it empty).
    const auto fromPipe = scratch.path() / "pipe.jsonl";
    RunOptions pipe;
    // The whole script is written once and false is returned, so the runner closes the pipe and
    // the program meets the end of input after the last line.
    pipe.feed = [text = app_test::readFile(script)](int pipeFd) {
        writeAll(pipeFd, text);
        return false;
    };
    // /dev/stdin names the pipe, so the program opens, by file name, an input that can be read
    // only once.
    const ProgramRun named = runTambelorina(
        {"--headless", "--frames", "302", "--input", "/dev/stdin", "--trace", fromPipe.string()},
        scratch.path(), pipe);
    EXPECT_EQ(named.exitStatus, 0) << named.err;
    EXPECT_EQ(app_test::readFile(fromPipe), app_test::readFile(fromFile));
}

// A file is checked whole before loop 0, while the standard input is read line by line as the
// loops need it.
TEST(ScriptStream, ABadLineEndsAFileBeforeLoopZeroAndTheStandardInputWhereItIsRead) {
    ScratchFolder scratch;
    const auto script = scratch.write("bad.txt", "0 down 1 1\n5 up 1 1\n5 jump 1 1\n");
    const auto trace = scratch.path() / "trace.jsonl";

    const ProgramRun file = runTambelorina(
        {"--headless", "--frames", "10", "--input", script.string(), "--trace", trace.string()},
        scratch.path());
    EXPECT_EQ(file.exitStatus, 2);
    EXPECT_EQ(file.err, script.string() + ":3: unknown action \"jump\" (expected down, move or up)\n");
    // The file's fault was found before loop 0, so no trace was ever opened.
    EXPECT_FALSE(std::filesystem::exists(trace));

    RunOptions piped;
    piped.standardInput = script;
    const ProgramRun input = runTambelorina(
        {"--headless", "--frames", "10", "--input", "-", "--trace", trace.string()}, scratch.path(), piped);
    EXPECT_EQ(input.exitStatus, 2);
    EXPECT_EQ(input.err, "-:3: unknown action \"jump\" (expected down, move or up)\n");
    // The touches of loop 5 were delivered, then the next line read was the bad one.
    EXPECT_EQ(traceRecords(app_test::readFile(trace)).size(), 6u);
}

TEST(ScriptStream, AReadErrorEndsTheRunWithTheSystemsReasonAndIsNeverTakenForTheEnd) {
    // Skipped where the path does not exist.
    if (!std::filesystem::exists("/proc/self/mem")) {
        GTEST_SKIP() << "no /proc here";
    }
    ScratchFolder scratch;
    const auto trace = scratch.path() / "trace.jsonl";

    // The program's own memory from address 0, which is never mapped: the file opens and
    // its first read fails.
    const ProgramRun file = runTambelorina(
        {"--headless", "--frames", "10", "--input", "/proc/self/mem", "--trace", trace.string()},
        scratch.path());
    EXPECT_EQ(file.exitStatus, 2);
    // The text after "cannot read:" is the system's description of the error, here EIO.
    EXPECT_EQ(file.err, "/proc/self/mem:1: cannot read: Input/output error\n");
    EXPECT_FALSE(std::filesystem::exists(trace));

    // A folder as the standard input opens, and every read of it fails.
    RunOptions folder;
    // Opening a directory for reading succeeds; it is the read that fails, with EISDIR.
    folder.standardInput = scratch.path();
    const ProgramRun input = runTambelorina(
        {"--headless", "--frames", "10", "--input", "-", "--trace", trace.string()}, scratch.path(), folder);
    EXPECT_EQ(input.exitStatus, 2);
    EXPECT_EQ(input.err, "-:1: cannot read: Is a directory\n");
    // The first line is read after loop 0 is drawn.
    EXPECT_EQ(traceRecords(app_test::readFile(trace)).size(), 1u);
}

// Opening fails before any line is read, so these messages carry no line number, unlike the read
// errors above.
TEST(ScriptStream, AScriptThatCannotBeOpenedGivesTheSystemsReason) {
    ScratchFolder scratch;
    const auto missing = scratch.path() / "missing.txt";
    const ProgramRun absent =
        runTambelorina({"--headless", "--frames", "1", "--input", missing.string()}, scratch.path());
    EXPECT_EQ(absent.exitStatus, 2);
    EXPECT_EQ(absent.err, missing.string() + ": cannot read: No such file or directory\n");

    const ProgramRun folder =
        runTambelorina({"--headless", "--frames", "1", "--input", scratch.path().string()}, scratch.path());
    EXPECT_EQ(folder.exitStatus, 2);
    EXPECT_EQ(folder.err, scratch.path().string() + ": cannot read: Is a directory\n");
}

}  // namespace
