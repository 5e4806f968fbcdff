#include "app/input_script.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <system_error>

#include "app/quoted_word.hpp"

namespace app {

namespace {

constexpr std::string_view kLineForm = "LOOP down|move|up X Y [finger=F]";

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
    if (word.empty() || error != std::errc{} || end != word.data() + word.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> parseFiniteNumber(std::string_view word) {
    double value = 0.0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (word.empty() || error != std::errc{} || end != word.data() + word.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// The touch of one line that holds words, or the reason it is malformed.
std::variant<ScriptedTouch, std::string> parseLine(const std::vector<std::string_view>& words,
                                                   std::int64_t lastLoop) {
    if (words.size() < 4 || words.size() > 5) {
        return "expected " + std::string(kLineForm) + ", got " + std::to_string(words.size()) + " words";
    }
    ScriptedTouch touch;
    const std::optional<std::int64_t> loop = parseInteger<std::int64_t>(words[0]);
    if (!loop || *loop < 0) {
        return "loop " + quotedWord(words[0]) + " is not a whole number from 0";
    }
    if (*loop > lastLoop) {
        return "loop " + std::string(words[0]) + " is after the run's last loop, " + std::to_string(lastLoop);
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

    if (words.size() == 5) {
        constexpr std::string_view kFingerPrefix = "finger=";
        if (!words[4].starts_with(kFingerPrefix)) {
            return quotedWord(words[4]) + " is not finger=F";
        }
        const std::string_view fingerText = words[4].substr(kFingerPrefix.size());
        const std::optional<int> finger = parseInteger<int>(fingerText);
        if (!finger || *finger < 0) {
            return "finger " + quotedWord(fingerText) + " is not a whole number from 0 to " +
                   std::to_string(std::numeric_limits<int>::max());
        }
        touch.finger = *finger;
    }
    return touch;
}

}  // namespace

std::variant<InputScript, InputScriptError> parseInputScript(std::string_view text,
                                                             std::string_view sourceName,
                                                             std::int64_t lastLoop) {
    InputScript script;
    std::int64_t lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);

        line = line.substr(0, line.find('#'));
        const std::vector<std::string_view> words = splitWords(line);
        if (words.empty()) {
            continue;
        }
        auto parsed = parseLine(words, lastLoop);
        if (auto* reason = std::get_if<std::string>(&parsed)) {
            return InputScriptError{std::string(sourceName) + ":" + std::to_string(lineNumber) + ": " +
                                    *reason};
        }
        ScriptedTouch touch = std::get<ScriptedTouch>(parsed);
        touch.line = lineNumber;
        script.touches.push_back(touch);
    }
    // Lines may come in any order of loops; within a loop the file's order holds.
    std::stable_sort(script.touches.begin(), script.touches.end(),
                     [](const ScriptedTouch& l, const ScriptedTouch& r) { return l.loop < r.loop; });
    return script;
}

std::variant<InputScript, InputScriptError> readInputScript(const std::filesystem::path& file,
                                                            std::int64_t lastLoop) {
    std::error_code error;
    if (std::filesystem::is_directory(file, error)) {
        return InputScriptError{file.string() + ": cannot read: is a folder"};
    }
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        return InputScriptError{file.string() + ": cannot read: " + std::strerror(errno)};
    }
    std::ostringstream content;
    content << stream.rdbuf();
    if (stream.bad()) {
        return InputScriptError{file.string() + ": cannot read: " + std::strerror(errno)};
    }
    return parseInputScript(content.str(), file.string(), lastLoop);
}

}  // namespace app
