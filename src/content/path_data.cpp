/*
 * Turns a path string into player path segments in one left-to-right pass. parsePathData builds a
 * PathDataParser whose run loop skips separators, keeps track of commas, and hands each run of
 * number characters to takeNumber and each letter to takeCommand. Numbers gather in pending_ until
 * the current command has a full set, and then emit appends a segment. The parser keeps the
 * contour's start point and current point, so Z can close the contour and a later L or Q can open
 * a new one. Each failure becomes a PathDataError holding a 1-based character column and the text
 * found there.
 */
#include "content/path_data.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "content/json_place.hpp"

namespace content {
namespace {

using player::PathSegment;
using player::Point;

bool isSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool startsNumber(char c) {
    return isDigit(c) || c == '+' || c == '-' || c == '.';
}
bool inNumber(char c) {
    // A run of number characters stops only at a character outside this set, so "10-20" is read as
    // one run and fails as not a number rather than as two numbers.
    return startsNumber(c) || c == 'e' || c == 'E';
}
bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// [+-]? (digits [. digits?] | . digits) ([eE] [+-]? digits)?
bool isWellFormedNumber(std::string_view text) {
    // Worked cases: "-.5e3" has sign, no digits, '.', one digit, then 'e' and one digit, and
    // passes; "." has no mantissa digits; "1e" has no exponent digits; both fail.
    std::size_t i = 0;
    auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
        }
        return i - start;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    std::size_t mantissaDigits = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissaDigits += digits();
    }
    if (mantissaDigits == 0) {
        return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        if (digits() == 0) {
            return false;
        }
    }
    return i == text.size();
}

// Size of one set of numbers for a command; Z and any other letter take none.
std::size_t numbersTaken(char command) {
    switch (command) {
        case 'M':
        case 'L':
            return 2;
        case 'Q':
            return 4;
        default:
            return 0;
    }
}

class PathDataParser {
  public:
    explicit PathDataParser(std::string_view d) : d_(d) {}

    std::variant<std::vector<PathSegment>, PathDataError> run() {
        // Written paths mostly give one letter a segment; growing the vector costs more than this count.
        segments_.reserve(static_cast<std::size_t>(std::count_if(
            d_.begin(), d_.end(), [](char c) { return c == 'M' || c == 'L' || c == 'Q' || c == 'Z'; })));
        // A comma is allowed only right after a number, and only once before the next number or
        // letter.
        bool afterNumber = false;
        constexpr std::size_t none = std::string_view::npos;
        std::size_t comma = none;  // where a comma was read since the last number
        while (true) {
            while (position_ < d_.size() && isSeparator(d_[position_])) {
                if (d_[position_] == ',') {
                    // "M,1" fails here because no number came before the comma, and "1,,2" fails
                    // at the second comma.
                    if (!afterNumber || comma != none) {
                        return failAt(position_, 1, "unexpected comma");
                    }
                    comma = position_;
                }
                ++position_;
            }
            if (position_ == d_.size()) {
                // A trailing comma is reported at its own position, not at the end of the string.
                if (comma != none) {
                    return failAt(comma, 1, "unexpected comma");
                }
                break;
            }
            const char c = d_[position_];
            if (startsNumber(c)) {
                std::size_t end = position_;
                while (end < d_.size() && inNumber(d_[end])) {
                    ++end;
                }
                if (auto error = takeNumber(end)) {
                    return *error;
                }
                afterNumber = true;
                comma = none;
                continue;
            }
            // A comma right before a letter, as in "1,L", is reported at the comma.
            if (comma != none) {
                return failAt(comma, 1, "unexpected comma");
            }
            // e and E are letters but belong only inside numbers, so on their own they are
            // rejected here.
            if (!isLetter(c) || c == 'e' || c == 'E') {
                // The reported token covers a whole multi-byte UTF-8 character, not just its first
                // byte.
                return failAt(position_, characterLength(position_), "unexpected character");
            }
            if (auto error = takeCommand(c)) {
                return *error;
            }
            // A command letter is one byte; takeNumber moves position_ itself.
            ++position_;
            afterNumber = false;
        }
        // For "M 10" this gives column 5 with an empty token, because the column is taken at the
        // end of the string.
        if (needsNumbers()) {
            return PathDataError{columnOf(d_.size()),
                                 {},
                                 std::string("the path ends before ") + command_ + " has its " +
                                     std::to_string(numbersTaken(command_)) + " numbers"};
        }
        return std::move(segments_);
    }

  private:
    // A command still waiting for its first set of numbers, or part-way through a set.
    bool needsNumbers() const {
        // After "L 1 2" this is false; after a bare "L", or after "L 1", it is true.
        return pendingCount_ > 0 || (numbersTaken(command_) > 0 && !commandHasNumbers_);
    }

    std::size_t characterLength(std::size_t at) const {
        const auto lead = static_cast<unsigned char>(d_[at]);
        // The lead byte gives the length of the UTF-8 sequence; the min keeps a sequence cut short
        // at the end inside the string.
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        return std::min(length, d_.size() - at);
    }

    std::size_t columnOf(std::size_t at) const {
        std::size_t column = 1;
        for (std::size_t i = 0; i < at && i < d_.size(); ++i) {
            // Only bytes that are not continuation bytes (10xxxxxx) start a character, so an "é"
            // (two bytes) before index 2 moves the column from 1 to 2.
            if ((static_cast<unsigned char>(d_[i]) & 0xC0) != 0x80) {
                ++column;
            }
        }
        return column;
    }

    PathDataError failAt(std::size_t at, std::size_t length, std::string problem) const {
        return PathDataError{columnOf(at), std::string(d_.substr(at, length)), std::move(problem)};
    }

    std::optional<PathDataError> takeCommand(char c) {
        // This check comes before the letter is checked, so "M 1 C" reports the missing number for
        // M rather than the unknown command.
        if (needsNumbers()) {
            return failAt(position_, 1,
                          std::string("expected a number: ") + command_ + " takes " +
                              std::to_string(numbersTaken(command_)));
        }
        if (c == 'm' || c == 'l' || c == 'q' || c == 'z') {
            return failAt(position_, 1, "relative commands are not supported (only M, L, Q and Z)");
        }
        if (c != 'M' && c != 'L' && c != 'Q' && c != 'Z') {
            return failAt(position_, 1, "unknown command (only M, L, Q and Z)");
        }
        // command_ is still 0 only before the first command letter.
        if (command_ == 0 && c != 'M') {
            return failAt(position_, 1, "a path starts with M");
        }
        command_ = c;
        // Cleared so that the first set after a repeated M begins a new contour in emit, and later
        // sets become lines.
        commandHasNumbers_ = false;
        if (c == 'Z') {
            closeContour();
        }
        return std::nullopt;
    }

    std::optional<PathDataError> takeNumber(std::size_t end) {
        const std::string_view text = d_.substr(position_, end - position_);
        if (command_ == 0) {
            return failAt(position_, text.size(), "a path starts with M");
        }
        if (command_ == 'Z') {
            return failAt(position_, text.size(), "Z takes no numbers");
        }
        if (!isWellFormedNumber(text)) {
            return failAt(position_, text.size(), "not a number");
        }
        double value = 0.0;
        const auto [last, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || last != text.data() + text.size() || !std::isfinite(value)) {
            return failAt(position_, text.size(), "number out of range");
        }
        // pending_ has four slots, the most any command takes (Q). The count is reset to 0
        // whenever it reaches the command's size.
        pending_[pendingCount_++] = value;
        position_ = end;
        // Sets repeat without a letter: "Q 1 2 3 4 5 6 7 8" emits two curves.
        if (pendingCount_ == numbersTaken(command_)) {
            emit();
            pendingCount_ = 0;
            commandHasNumbers_ = true;
        }
        return std::nullopt;
    }

    void emit() {
        // Only the first set after M moves the pen and marks the contour start; later sets fall
        // through and become lines.
        if (command_ == 'M' && !commandHasNumbers_) {
            start_ = {pending_[0], pending_[1]};
            segments_.push_back({PathSegment::Kind::MoveTo, start_, {}});
            current_ = start_;
            contourOpen_ = true;
            return;
        }
        if (!contourOpen_) {
            // A line or curve after Z begins a new contour where the last one closed.
            segments_.push_back({PathSegment::Kind::MoveTo, start_, {}});
            contourOpen_ = true;
        }
        if (command_ == 'Q') {
            current_ = {pending_[2], pending_[3]};
            // Q's first pair is the control point and its second pair is the end point, which
            // becomes the current point.
            segments_.push_back({PathSegment::Kind::CurveTo, current_, {pending_[0], pending_[1]}});
        } else {
            current_ = {pending_[0], pending_[1]};
            segments_.push_back({PathSegment::Kind::LineTo, current_, {}});
        }
    }

    void closeContour() {
        // Exact comparison: no closing line is added when the pen is already at the start. A
        // second Z adds nothing, because the contour is already closed.
        if (contourOpen_ && (current_.x != start_.x || current_.y != start_.y)) {
            segments_.push_back({PathSegment::Kind::LineTo, start_, {}});
        }
        // A command after Z therefore continues from the start point, where emit opens the next
        // contour.
        current_ = start_;
        contourOpen_ = false;
    }

    // A view only: the caller's string must stay alive while run executes.
    std::string_view d_;
    std::size_t position_ = 0;
    char command_ = 0;  // the command the next numbers belong to
    bool commandHasNumbers_ = false;
    double pending_[4] = {};
    std::size_t pendingCount_ = 0;
    Point start_;
    Point current_;
    bool contourOpen_ = false;
    std::vector<PathSegment> segments_;
};

}  // namespace

std::string PathDataError::reason() const {
    std::string text = "column " + std::to_string(column);
    // An error at the end of the string has no token, giving e.g. "column 5: the path ends before
    // M has its 2 numbers".
    if (!token.empty()) {
        text += ", " + quoteForMessage(token);
    }
    return text + ": " + problem;
}

std::variant<std::vector<PathSegment>, PathDataError> parsePathData(std::string_view d) {
    // A fresh parser for each call, since its state is used up by one run.
    return PathDataParser(d).run();
}

}  // namespace content
