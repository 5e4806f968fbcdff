/*
 * Tests the reader of touch scripts, whose lines read "LOOP down|move|up X Y [finger=F]" and
 * become ScriptedTouch records or else one InputScriptError naming the file, the line and the
 * reason. parseInputScript is checked on whole texts, and InputScriptReader is pulled one touch at
 * a time, including from streams whose reads throw. readInputScript is checked on a missing path,
 * and the built program is run with a bad script. The BadScripts suite pins every message byte for
 * byte, so rewording an error in the parser means rewording it here too.
 */
#include "app/input_script.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <exception>
#include <ios>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "program_run.hpp"

namespace {

using app::InputScriptError;
using app::ScriptedTouch;
using Touches = std::vector<ScriptedTouch>;
using app::PointerAction;

TEST(InputScript, ReadsEventsWithCommentsBlankLinesAndFingers) {
    // One text mixes a leading comment, a blank line, a CRLF end, a tab between words, exponent
    // coordinates and explicit fingers, so that each can be seen to parse.
    const std::string text =
        "# press play\n"
        "\n"
        "300 down 109 364   # on JUGAR\r\n"
        "  300\tup 109.5 -3.25e1 finger=0\n"
        "301 move 1e2 0 finger=7\n"
        "   # the end";
    // The last argument is the run's last loop: 302 lets loop 301 through.
    auto parsed = app::parseInputScript(text, "script.txt", 302);
    ASSERT_TRUE(std::holds_alternative<Touches>(parsed)) << std::get<InputScriptError>(parsed).message;
    const auto& touches = std::get<Touches>(parsed);
    ASSERT_EQ(touches.size(), 3u);
    EXPECT_EQ(touches[0].loop, 300);
    EXPECT_EQ(touches[0].action, PointerAction::Down);
    EXPECT_EQ(touches[0].x, 109.0);
    EXPECT_EQ(touches[0].y, 364.0);
    // No finger= word means finger 0.
    EXPECT_EQ(touches[0].finger, 0);
    EXPECT_EQ(touches[0].line, 3);
    EXPECT_EQ(touches[1].action, PointerAction::Up);
    EXPECT_EQ(touches[1].x, 109.5);
    // -3.25e1 is -32.5: coordinates take signs and exponents, while loops do not.
    EXPECT_EQ(touches[1].y, -32.5);
    EXPECT_EQ(touches[2].action, PointerAction::Move);
    EXPECT_EQ(touches[2].x, 100.0);
    EXPECT_EQ(touches[2].finger, 7);
}

TEST(InputScript, KeepsTheFileOrderWithinALoopAndTakesLinesUpToTheLimits) {
    // A line of exactly the longest length (its CRLF line end not counted), and a loop
    // of exactly the most lines (blank and comment lines before its touches count).
    std::string longest = "5 down 1 1 #";
    // Pads the trailing comment with '-' to exactly kLongestScriptLine bytes, and the CRLF after
    // it checks that the '\r' is not counted toward that length.
    longest.resize(app::kLongestScriptLine, '-');
    std::string text = "2 up 4 4\n" + longest + "\r\n5 up 3 3\n";
    for (std::int64_t line = 3; line < app::kMostScriptLinesPerLoop; ++line) {
        text += "# a comment\n";
    }
    text += "5 move 2 2\n9 down 0 0\n";
    auto parsed = app::parseInputScript(text, "s", 10);
    ASSERT_TRUE(std::holds_alternative<Touches>(parsed)) << std::get<InputScriptError>(parsed).message;
    const auto& touches = std::get<Touches>(parsed);
    // Five touches: loop 2, the longest line, "5 up", the move, and loop 9, which starts a fresh
    // count of lines.
    ASSERT_EQ(touches.size(), 5u);
    EXPECT_EQ(touches[0].loop, 2);
    EXPECT_EQ(touches[1].line, 2);
    EXPECT_EQ(touches[2].line, 3);
    EXPECT_EQ(touches[3].action, app::PointerAction::Move);
    EXPECT_EQ(touches[3].line, app::kMostScriptLinesPerLoop + 1);
    EXPECT_EQ(touches[4].loop, 9);
}

TEST(InputScript, AnEmptyScriptHasNoEvents) {
    // Both an empty text and a last loop of 0 are accepted.
    auto parsed = app::parseInputScript("", "s", 0);
    ASSERT_TRUE(std::holds_alternative<Touches>(parsed));
    EXPECT_TRUE(std::get<Touches>(parsed).empty());
}

TEST(InputScript, TheReaderGivesEveryTouchBeforeTheFirstBadLineThenOnlyItsError) {
    std::istringstream stream("1 down 1 1\n1 up 1 1\n2 jump 1 1\n3 down 1 1\n");
    app::InputScriptReader reader(stream, "-", 10);
    EXPECT_EQ(std::get<ScriptedTouch>(reader.next()).line, 1);
    EXPECT_EQ(std::get<ScriptedTouch>(reader.next()).line, 2);
    for (int again = 0; again < 2; ++again) {
        auto next = reader.next();
        ASSERT_TRUE(std::holds_alternative<InputScriptError>(next));
        EXPECT_EQ(std::get<InputScriptError>(next).message,
                  "-:3: unknown action \"jump\" (expected down, move or up)");
    }
}

// Gives `text`, then fails as a disk with a bad sector does: the read after it throws,
// as std::filebuf throws when the system's read fails.
class FailingBuffer : public std::streambuf {
  public:
    FailingBuffer(std::string text, std::exception_ptr failure)
        : text_(std::move(text)), failure_(std::move(failure)) {
        // The whole text is the get area, so underflow runs only once every byte has been read.
        setg(text_.data(), text_.data(), text_.data() + text_.size());
    }

  protected:
    // Throwing instead of returning end-of-file is what the reader must tell apart from the script
    // simply ending.
    int_type underflow() override { std::rethrow_exception(failure_); }

  private:
    std::string text_;
    std::exception_ptr failure_;
};

struct ReadFailure {
    std::string text;  // what the stream gives before it fails
    std::exception_ptr failure;
    // The line numbers of the touches expected before the error, in order.
    std::vector<std::int64_t> linesDelivered;
    // The exact error, expected on two calls in a row.
    std::string message;
};

TEST(InputScript, AReadErrorAfterSomeLinesIsAnErrorAtTheLineItCutAndNeverTheEndOfTheScript) {
    // EIO in the system category is expected to print as "Input/output error".
    const auto diskError = std::make_exception_ptr(
        std::ios_base::failure("underflow", std::error_code(EIO, std::system_category())));
    const std::vector<ReadFailure> cases = {
        {"1 down 1 1\n# lift\n2 up 1 1\n", diskError, {1, 3}, "in.txt:4: cannot read: Input/output error"},
        // The line it cut reads as a whole touch ("2 up 1 1" of "2 up 1 15"): not taken.
        {"1 down 1 1\n2 up 1 1", diskError, {1}, "in.txt:2: cannot read: Input/output error"},
        {"",
         std::make_exception_ptr(std::runtime_error("lost\nconnection")),
         {},
         "in.txt:1: cannot read: lost\\x0aconnection"},
    };
    for (const ReadFailure& failing : cases) {
        SCOPED_TRACE(failing.message);
        FailingBuffer buffer(failing.text, failing.failure);
        std::istream stream(&buffer);
        app::InputScriptReader reader(stream, "in.txt", 10);
        for (const std::int64_t line : failing.linesDelivered) {
            auto next = reader.next();
            ASSERT_TRUE(std::holds_alternative<ScriptedTouch>(next));
            EXPECT_EQ(std::get<ScriptedTouch>(next).line, line);
        }
        for (int again = 0; again < 2; ++again) {
            auto next = reader.next();
            ASSERT_TRUE(std::holds_alternative<InputScriptError>(next));
            EXPECT_EQ(std::get<InputScriptError>(next).message, failing.message);
        }
    }
}

// A script and the exact error it must give.
struct BadScript {
    std::string text;
    std::string message;
};

class BadScripts : public ::testing::TestWithParam<BadScript> {};

TEST_P(BadScripts, NameTheFileTheLineAndTheReason) {
    // Every case runs with 10 as the last loop, which is why "11" fails.
    auto parsed = app::parseInputScript(GetParam().text, "in.txt", 10);
    ASSERT_TRUE(std::holds_alternative<InputScriptError>(parsed));
    EXPECT_EQ(std::get<InputScriptError>(parsed).message, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    InputScript, BadScripts,
    ::testing::Values(
        BadScript{"1 down 1 1\n2 press 1 1\n",
                  "in.txt:2: unknown action \"press\" (expected down, move or up)"},
        BadScript{"\n\n1 down 1\n", "in.txt:3: expected LOOP down|move|up X Y [finger=F], got 3 words"},
        BadScript{"1 down 1 1 finger=0 extra\n",
                  "in.txt:1: expected LOOP down|move|up X Y [finger=F], got 6 words"},
        BadScript{"one down 1 1\n", "in.txt:1: loop \"one\" is not a whole number from 0"},
        BadScript{"-1 down 1 1\n", "in.txt:1: loop \"-1\" is not a whole number from 0"},
        BadScript{"1.5 down 1 1\n", "in.txt:1: loop \"1.5\" is not a whole number from 0"},
        BadScript{"11 down 1 1\n", "in.txt:1: loop 11 is after the run's last loop, 10"},
        BadScript{"99999999999999999999 down 1 1\n",
                  "in.txt:1: loop \"99999999999999999999\" is not a whole number from 0"},
        BadScript{"1 down x 1\n", "in.txt:1: x \"x\" is not a finite number"},
        BadScript{"1 down 1 nan\n", "in.txt:1: y \"nan\" is not a finite number"},
        BadScript{"1 down inf 1\n", "in.txt:1: x \"inf\" is not a finite number"},
        BadScript{"1 down 1e999 1\n", "in.txt:1: x \"1e999\" is not a finite number"},
        BadScript{"1 down 1 1 hand=1\n", "in.txt:1: \"hand=1\" is not finger=F"},
        BadScript{"1 down 1 1 finger=-1\n",
                  "in.txt:1: finger \"-1\" is not a whole number from 0 to 2147483647"},
        BadScript{"1 down 1 1 finger=\n", "in.txt:1: finger \"\" is not a whole number from 0 to 2147483647"},
        BadScript{"1 down 1 1 finger=3000000000\n",
                  "in.txt:1: finger \"3000000000\" is not a whole number from 0 to 2147483647"},
        BadScript{std::string("1 down 1\0 1\n", 12), "in.txt:1: x \"1\\x00\" is not a finite number"},
        // Bytes outside printable ASCII (here a byte-order mark) are escaped, and so are
        // the quote and the backslash.
        BadScript{"\xEF\xBB\xBF"
                  "1 down 1 1\n",
                  "in.txt:1: loop \"\\xef\\xbb\\xbf1\" is not a whole number from 0"},
        BadScript{"1 down 1 1 \"\\\n", "in.txt:1: \"\\\"\\\\\" is not finger=F"},
        // A long word is cut, with its length.
        BadScript{"1 down " + std::string(100, '7') + "x 1\n",
                  "in.txt:1: x \"" + std::string(40, '7') + "\"...(101 bytes) is not a finite number"},
        BadScript{"0000000000000000000000011 down 1 1\n",
                  "in.txt:1: loop 11 is after the run's last loop, 10"},
        BadScript{"1 down 1 1\n5 down 1 1\n\n4 up 1 1\n",
                  "in.txt:4: loop 4 comes after loop 5; lines must be in the order of their loops"},
        BadScript{"1 down 1 1\n" + std::string(1025, '\0'),
                  "in.txt:2: the line is longer than 1024 bytes, the longest a line may be"},
        BadScript{"1 down 1 1\n" + std::string(1025, ' ') + "\n",
                  "in.txt:2: the line is longer than 1024 bytes, the longest a line may be"},
        BadScript{
            [] {
                std::string text = "3 down 1 1\n";
                for (int line = 0; line < 1000; ++line) {
                    text += "3 move 1 1\n";
                }
                return text;
            }(),
            "in.txt:1001: more than 1000 lines for loop 3 (blank and comment lines count), the most one "
            "loop may take"},
        BadScript{
            std::string(1001, '\n'),
            "in.txt:1001: more than 1000 lines for loop 0 (blank and comment lines count), the most one "
            "loop may take"}));

// The file's name leads the error, followed by the system's text for the failed open.
TEST(InputScript, AMissingFileIsReportedWithItsName) {
    auto read = app::readInputScript("/nonexistent/script.txt", 10);
    ASSERT_TRUE(std::holds_alternative<InputScriptError>(read));
    EXPECT_EQ(std::get<InputScriptError>(read).message,
              "/nonexistent/script.txt: cannot read: No such file or directory");
}

TEST(InputScript, TheRunnerRunsNothingWhenTheScriptIsBad) {
    app_test::ScratchFolder scratch;
    const auto script = scratch.write("in.txt", "0 down 1 1\n5 up 1 1\n");
    const auto trace = scratch.path() / "trace.jsonl";
    const auto shot = scratch.path() / "shot.png";
    const auto run = app_test::runTambelorina({"--headless", "--frames", "4", "--input", script.string(),
                                               "--trace", trace.string(), "--shot", "0:" + shot.string()},
                                              scratch.path());
    // Status 2, the same status a broken movie gives in the probe tests.
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.err, script.string() + ":2: loop 5 is after the run's last loop, 4\n");
    // The script is checked before any frame runs, so neither the trace nor the screenshot is
    // made.
    EXPECT_FALSE(std::filesystem::exists(trace));
    EXPECT_FALSE(std::filesystem::exists(shot));
}

}  // namespace
