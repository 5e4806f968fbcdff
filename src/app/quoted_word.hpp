#pragma once
// Words from outside (command-line arguments, words of an input script, file names) as
// they appear in an error message: always one short readable line, whatever the word
// holds. Bytes outside printable ASCII (control characters, a byte-order mark, any
// UTF-8) are written as \xNN, a backslash as \\; a word longer than kShownWordBytes (a
// file's name: kShownPathBytes) is cut there and followed by "...(N bytes)", N being its
// whole length.

#include <cstddef>
#include <string>
#include <string_view>

namespace app {

constexpr std::size_t kShownWordBytes = 40;
constexpr std::size_t kShownPathBytes = 400;

namespace quoting {

inline void appendEscaped(std::string& text, std::string_view word, std::size_t longest, bool quoted) {
    constexpr std::string_view kHex = "0123456789abcdef";
    for (const char c : word.substr(0, longest)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F) {
            text += "\\x";
            text += kHex[byte >> 4];
            text += kHex[byte & 0xFu];
        } else if (c == '\\' || (quoted && c == '"')) {
            text += '\\';
            text += c;
        } else {
            text += c;
        }
    }
}

inline void appendCutMark(std::string& text, std::string_view word, std::size_t longest) {
    if (word.size() > longest) {
        text += "...(" + std::to_string(word.size()) + " bytes)";
    }
}

}  // namespace quoting

// The word as it is, escaped and cut: for names such as options.
inline std::string shownText(std::string_view word, std::size_t longest = kShownWordBytes) {
    std::string text;
    quoting::appendEscaped(text, word, longest, false);
    quoting::appendCutMark(text, word, longest);
    return text;
}

inline std::string shownPath(std::string_view path) {
    return shownText(path, kShownPathBytes);
}

// The word in double quotes (a quote inside it as \"), escaped and cut.
inline std::string quotedWord(std::string_view word) {
    std::string text = "\"";
    quoting::appendEscaped(text, word, kShownWordBytes, true);
    text += '"';
    quoting::appendCutMark(text, word, kShownWordBytes);
    return text;
}

}  // namespace app
