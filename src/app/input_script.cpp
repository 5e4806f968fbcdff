/*
 * Turns an input script into scripted touches, one line at a time, reading bytes straight from a
 * stream buffer. Each line loses everything from '#' on, is split into words, and, if any words
 * remain, must name a loop, an action, finite x and y, and optionally a finger. Across lines the
 * reader keeps the line number, the latest loop and how many lines that loop has taken, and it
 * checks loop order and the per-loop line limit. Once next() meets an error it keeps returning
 * that same error. collectInputScript drains a reader, and parseInputScript and readInputScript
 * feed it text or a file opened by openInputScript.
 */
#include "app/input_script.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <system_error>

#include "app/quoted_word.hpp"

namespace app {

namespace {

constexpr std::string_view kLineForm = "LOOP down|move|up X Y [finger=F]";

// Words are separated by runs of space, tab, CR, VT or FF, so "3  down\t1 2\r" gives four words
// and a blank line gives none. A trailing CR from a CRLF line thus disappears here.
std::vector<std::string_view> splitWords(std::string_view line) {
    std::vector<std::string_view> words;
    constexpr std::string_view kSpace = " \t\r\v\f";
    std::size_t at = line.find_first_not_of(kSpace);
    while (at != std::string_view::npos) {
        const std::size_t end = line.find_first_of(kSpace, at);
        words.push_back(line.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        at = end == std::string_view::npos ? end : line.find_first_not_of(kSpace, end);
    }
    return words;
}

template <typename Integer>
std::optional<Integer> parseInteger(std::string_view word) {
    Integer value{};
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word must be digits, so "12x" is refused. from_chars takes no leading '+', and a
    // value outside Integer's range fails with an error.
    if (word.empty() || error != std::errc{} || end != word.data() + word.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> parseFiniteNumber(std::string_view word) {
    double value = 0.0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // from_chars accepts "inf" and "nan", which isfinite then rejects. "1e999" is refused as out
    // of range.
    if (word.empty() || error != std::errc{} || end != word.data() + word.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// The touch of one line that holds words, or the reason it is malformed.
std::variant<ScriptedTouch, std::string> parseLine(const std::vector<std::string_view>& words,
                                                   std::int64_t lastLoop) {
    // Four words without a finger, five with one.
    if (words.size() < 4 || words.size() > 5) {
        return "expected " + std::string(kLineForm) + ", got " + std::to_string(words.size()) + " words";
    }
    ScriptedTouch touch;
    const std::optional<std::int64_t> loop = parseInteger<std::int64_t>(words[0]);
    if (!loop || *loop < 0) {
        return "loop " + quotedWord(words[0]) + " is not a whole number from 0";
    }
    // With a run of 300 loops, "301 down 0 0" is refused here, before any touch is delivered.
    if (*loop > lastLoop) {
        return "loop " + std::to_string(*loop) + " is after the run's last loop, " + std::to_string(lastLoop);
    }
    touch.loop = *loop;

    if (words[1] == "down") {
        touch.action = PointerAction::Down;
    } else if (words[1] == "move") {
        touch.action = PointerAction::Move;
    } else if (words[1] == "up") {
        touch.action = PointerAction::Up;
    } else {
        return "unknown action " + quotedWord(words[1]) + " (expected down, move or up)";
    }

    const std::optional<double> x = parseFiniteNumber(words[2]);
    if (!x) {
        return "x " + quotedWord(words[2]) + " is not a finite number";
    }
    const std::optional<double> y = parseFiniteNumber(words[3]);
    if (!y) {
        return "y " + quotedWord(words[3]) + " is not a finite number";
    }
    touch.x = *x;
    touch.y = *y;

    // Without a fifth word the finger keeps ScriptedTouch's default.
    if (words.size() == 5) {
        constexpr std::string_view kFingerPrefix = "finger=";
        if (!words[4].starts_with(kFingerPrefix)) {
            return quotedWord(words[4]) + " is not finger=F";
        }
        const std::string_view fingerText = words[4].substr(kFingerPrefix.size());
        const std::optional<int> finger = parseInteger<int>(fingerText);
        // A negative finger is refused here. One above the int range already failed in
        // parseInteger, which is why the message names that maximum.
        if (!finger || *finger < 0) {
            return "finger " + quotedWord(fingerText) + " is not a whole number from 0 to " +
                   std::to_string(std::numeric_limits<int>::max());
        }
        touch.finger = *finger;
    }
    return touch;
}

// What a failed read of the stream says: the system's reason when it gives one
// ("Input/output error"), else the exception's own text, on one readable line.
std::string readFailureReason(const std::exception_ptr& failure) {
    // The exception is rethrown so that it can be sorted by type. A system_error from the system
    // or generic category with a nonzero code gives its code's message, and any other exception
    // gives its what().
    try {
        std::rethrow_exception(failure);
    } catch (const std::system_error& error) {
        const std::error_category& category = error.code().category();
        if (error.code().value() != 0 &&
            (category == std::system_category() || category == std::generic_category())) {
            return shownText(error.code().message(), kShownPathBytes);
        }
        return shownText(error.what(), kShownPathBytes);
    } catch (const std::exception& error) {
        return shownText(error.what(), kShownPathBytes);
    } catch (...) {
        return "the stream failed";
    }
}

}  // namespace

// The reader uses the stream's buffer directly for every later read, so the stream must outlive
// the reader. The stream's own state flags are never consulted.
InputScriptReader::InputScriptReader(std::istream& stream, std::string sourceName, std::int64_t lastLoop)
    : buffer_(stream.rdbuf()), sourceName_(std::move(sourceName)), lastLoop_(lastLoop) {
    // Reserving the longest allowed line up front means appending a line's bytes never
    // reallocates.
    line_.reserve(kLongestScriptLine);
}

InputScriptError InputScriptReader::errorAtLine(const std::string& reason) const {
    return InputScriptError{sourceName_ + ":" + std::to_string(lineNumber_) + ": " + reason};
}

std::variant<bool, InputScriptError> InputScriptReader::readLine() {
    line_.clear();
    // A stream with no buffer reads as an empty script.
    if (buffer_ == nullptr) {
        return false;
    }
    // lineNumber_ may or may not have advanced before the throw. Resetting it from the saved count
    // makes the error name the line being read.
    const std::int64_t linesBefore = lineNumber_;
    try {
        return readLineFromBuffer();
    } catch (...) {
        // A stream buffer says a read error only by throwing (std::filebuf does, with the
        // system's reason): it is no end of the script, whose rest is unknown.
        lineNumber_ = linesBefore + 1;
        return errorAtLine("cannot read: " + readFailureReason(std::current_exception()));
    }
}

std::variant<bool, InputScriptError> InputScriptReader::readLineFromBuffer() {
    using Traits = std::streambuf::traits_type;
    // One byte is read before the count goes up, so input ending right after a newline adds no
    // empty line. A last line without a newline is still counted and returned.
    int next = buffer_->sbumpc();
    if (Traits::eq_int_type(next, Traits::eof())) {
        return false;
    }
    ++lineNumber_;
    for (; !Traits::eq_int_type(next, Traits::eof()); next = buffer_->sbumpc()) {
        const char c = Traits::to_char_type(next);
        if (c == '\n') {
            break;
        }
        // Only when line_ is already full is the next byte judged. A CR followed by LF may pass,
        // so a full-length CRLF line is accepted, and any other byte is an error.
        if (line_.size() == kLongestScriptLine) {
            if (c == '\r' && Traits::eq_int_type(buffer_->sgetc(), Traits::to_int_type('\n'))) {
                continue;  // the line end of a file with CRLF line ends
            }
            // Said at once: the rest of the line may never end (/dev/zero, a binary file).
            return errorAtLine("the line is longer than " + std::to_string(kLongestScriptLine) +
                               " bytes, the longest a line may be");
        }
        line_ += c;
    }
    return true;
}

std::variant<ScriptedTouch, EndOfScript, InputScriptError> InputScriptReader::next() {
    while (!error_) {
        auto read = readLine();
        if (auto* error = std::get_if<InputScriptError>(&read)) {
            error_ = std::move(*error);
            break;
        }
        if (!std::get<bool>(read)) {
            return EndOfScript{};
        }
        // Every line counts toward the loop, blank and comment lines included. When a touch moves
        // to a later loop, the count restarts at 1 for that touch's line.
        ++linesInLoop_;
        // With no '#', find gives npos and the whole line is kept.
        const std::string_view line = std::string_view(line_).substr(0, line_.find('#'));
        const std::vector<std::string_view> words = splitWords(line);
        if (!words.empty()) {
            auto parsed = parseLine(words, lastLoop_);
            if (auto* reason = std::get_if<std::string>(&parsed)) {
                error_ = errorAtLine(*reason);
                break;
            }
            ScriptedTouch touch = std::get<ScriptedTouch>(parsed);
            // Equal loops are allowed, so several touches of one loop may follow each other.
            if (touch.loop < previousLoop_) {
                error_ = errorAtLine("loop " + std::to_string(touch.loop) + " comes after loop " +
                                     std::to_string(previousLoop_) +
                                     "; lines must be in the order of their loops");
                break;
            }
            if (touch.loop > previousLoop_) {
                previousLoop_ = touch.loop;
                linesInLoop_ = 1;
            }
            // A touch past the limit is not returned, and the check below turns it into the error.
            if (linesInLoop_ <= kMostScriptLinesPerLoop) {
                touch.line = lineNumber_;
                return touch;
            }
        }
        // This also catches a run of blank or comment lines that pushes the current loop over the
        // limit without any touch.
        if (linesInLoop_ > kMostScriptLinesPerLoop) {
            error_ = errorAtLine("more than " + std::to_string(kMostScriptLinesPerLoop) + " lines for loop " +
                                 std::to_string(previousLoop_) +
                                 " (blank and comment lines count), the most one loop may take");
        }
    }
    // The error is stored, so every later call skips the loop and returns it again.
    return *error_;
}

std::variant<std::ifstream, InputScriptError> openInputScript(const std::filesystem::path& file) {
    std::error_code error;
    // A directory gets EISDIR's text before any opening is tried. If the check itself fails, the
    // error code is dropped and opening goes ahead.
    if (std::filesystem::is_directory(file, error)) {
        return InputScriptError{shownPath(file.string()) + ": cannot read: " + std::strerror(EISDIR)};
    }
    // errno is cleared so that an old value is not reported. If opening fails without setting it,
    // a plain text is given instead.
    errno = 0;
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        const int reason = errno;
        return InputScriptError{shownPath(file.string()) + ": cannot read: " +
                                (reason != 0 ? std::strerror(reason) : "the file does not open")};
    }
    return stream;
}

std::variant<std::vector<ScriptedTouch>, InputScriptError> collectInputScript(std::istream& stream,
                                                                              std::string_view sourceName,
                                                                              std::int64_t lastLoop) {
    std::vector<ScriptedTouch> touches;
    // The first error discards every touch collected so far.
    InputScriptReader reader(stream, std::string(sourceName), lastLoop);
    for (;;) {
        auto next = reader.next();
        if (auto* touch = std::get_if<ScriptedTouch>(&next)) {
            touches.push_back(*touch);
        } else if (auto* error = std::get_if<InputScriptError>(&next)) {
            return std::move(*error);
        } else {
            return touches;
        }
    }
}

std::variant<std::vector<ScriptedTouch>, InputScriptError> parseInputScript(std::string_view text,
                                                                            std::string_view sourceName,
                                                                            std::int64_t lastLoop) {
    // The text is copied into the string stream, so the caller's view need not outlive the stream.
    std::istringstream stream{std::string(text)};
    return collectInputScript(stream, sourceName, lastLoop);
}

std::variant<std::vector<ScriptedTouch>, InputScriptError> readInputScript(const std::filesystem::path& file,
                                                                           std::int64_t lastLoop) {
    auto opened = openInputScript(file);
    if (auto* error = std::get_if<InputScriptError>(&opened)) {
        return std::move(*error);
    }
    // The opened file stays alive in `opened` for the whole collection. Errors name the file
    // escaped and cut short.
    return collectInputScript(std::get<std::ifstream>(opened), shownPath(file.string()), lastLoop);
}

}  // namespace app
