#pragma once
// A word from outside (a command-line argument, a word of an input script) in double
// quotes for an error message, with bytes that a terminal would not show as text
// written as \xNN, so that a message is always one readable line.

#include <string>
#include <string_view>

namespace app {

inline std::string quotedWord(std::string_view word) {
    constexpr std::string_view kHex = "0123456789abcdef";
    std::string text = "\"";
    for (const char c : word) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            text += "\\x";
            text += kHex[byte >> 4];
            text += kHex[byte & 0xFu];
        } else {
            text += c;
        }
    }
    text += '"';
    return text;
}

}  // namespace app
