#pragma once
// Input scripts of the headless runner: the touches to deliver between loops, one per
// line.
//
//   # comment (anywhere on a line)
//   300 down 109 364
//   300 up 109 364 finger=0
//
// A line is LOOP ACTION X Y [finger=F]: LOOP a whole number from 0 to the run's last
// loop, never smaller than the loop of an earlier line, ACTION down, move or up, X and
// Y finite stage coordinates, F a whole number from 0 (default 0). The events of loop K
// are delivered after loop K is drawn and before loop K+1, in the order of the file.
//
// A script is read as a stream, one line at a time, so that its size costs no memory:
// a line is at most kLongestScriptLine bytes (comment included, "\n" or "\r\n" not),
// and one loop takes at most kMostScriptLinesPerLoop lines (its touches with the blank
// and comment lines before them), so that an endless or binary stream ends in an error
// at once. The first bad line ends the reading with "FILE:LINE: reason"; so does a read
// error of the stream ("FILE:LINE: cannot read: Input/output error", LINE the line it
// failed in), which is never taken for the end of the script.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/pointer_action.hpp"

namespace app {

constexpr std::size_t kLongestScriptLine = 1024;
constexpr std::int64_t kMostScriptLinesPerLoop = 1000;

struct ScriptedTouch {
    std::int64_t loop = 0;
    PointerAction action = PointerAction::Down;
    double x = 0.0;
    double y = 0.0;
    int finger = 0;
    std::int64_t line = 0;  // 1-based
};

struct InputScriptError {
    std::string message;  // "FILE:LINE: reason", or "FILE: reason" when the file can't be read
};

struct EndOfScript {};

// Reads the touches of a script from a stream, one line at a time, holding no more than
// one line. `sourceName` is what messages call the stream; `lastLoop` is the run's last
// loop. The stream must outlive the reader.
class InputScriptReader {
  public:
    InputScriptReader(std::istream& stream, std::string sourceName, std::int64_t lastLoop);

    // The next touch, the end of the script, or the first bad line's error (after which
    // every call gives that error again).
    std::variant<ScriptedTouch, EndOfScript, InputScriptError> next();

  private:
    // False at the end of the stream; an error when the line is too long or the stream
    // fails to read (its buffer throws), which is never taken for the end.
    std::variant<bool, InputScriptError> readLine();
    std::variant<bool, InputScriptError> readLineFromBuffer();
    InputScriptError errorAtLine(const std::string& reason) const;

    std::streambuf* buffer_;
    std::string sourceName_;
    std::int64_t lastLoop_;
    std::string line_;
    std::int64_t lineNumber_ = 0;
    std::int64_t previousLoop_ = 0;
    std::int64_t linesInLoop_ = 0;  // since the first line of previousLoop_ (or the start)
    std::optional<InputScriptError> error_;
};

// Opens a script file for reading; "FILE: cannot read: REASON" (the system's reason)
// when it cannot be opened or is a folder. The open stream reads the file in binary.
std::variant<std::ifstream, InputScriptError> openInputScript(const std::filesystem::path& file);

// Reads a whole script into memory (for tests and tools that look at a script as a
// whole; the runner streams it): the touches in file order, or the first bad line.
std::variant<std::vector<ScriptedTouch>, InputScriptError> collectInputScript(std::istream& stream,
                                                                              std::string_view sourceName,
                                                                              std::int64_t lastLoop);
std::variant<std::vector<ScriptedTouch>, InputScriptError> parseInputScript(std::string_view text,
                                                                            std::string_view sourceName,
                                                                            std::int64_t lastLoop);
std::variant<std::vector<ScriptedTouch>, InputScriptError> readInputScript(const std::filesystem::path& file,
                                                                           std::int64_t lastLoop);

}  // namespace app
