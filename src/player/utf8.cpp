/*
 * Reads and writes UTF-8 by hand. utf8SequenceLength takes one sequence's length from its lead
 * byte, folds in the continuation bytes, and refuses overlong forms, surrogates and values past
 * U+10FFFF. decodeUtf8 calls it repeatedly and skips one byte at each failure. appendUtf8 does the
 * reverse and refuses the same non-characters through isCharacter.
 */
#include "utf8.hpp"

namespace player {

namespace {

// A continuation byte has the bit pattern 10xxxxxx.
bool isContinuation(unsigned char byte) {
    return (byte & 0xC0U) == 0x80U;
}

bool isCharacter(char32_t codePoint) {
    return codePoint <= 0x10FFFF && (codePoint < 0xD800 || codePoint > 0xDFFF);
}

}  // namespace

std::size_t utf8SequenceLength(std::string_view text, char32_t* codePoint) {
    if (text.empty()) {
        return 0;
    }
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    char32_t value = 0;
    // smallest is the lowest value a sequence of this length may encode; any value below it is an
    // overlong form.
    char32_t smallest = 0;
    if (lead < 0x80U) {
        length = 1;
        value = lead;
    } else if ((lead & 0xE0U) == 0xC0U) {
        length = 2;
        value = lead & 0x1FU;
        smallest = 0x80;
    } else if ((lead & 0xF0U) == 0xE0U) {
        length = 3;
        value = lead & 0x0FU;
        smallest = 0x800;
    } else if ((lead & 0xF8U) == 0xF0U) {
        length = 4;
        value = lead & 0x07U;
        smallest = 0x10000;
    } else {
        // Stray continuation bytes (0x80 to 0xBF) and leads from 0xF8 up start no sequence. 0xC0
        // and 0xC1 pass here but are refused later as overlong.
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto byte = static_cast<unsigned char>(text[k]);
        if (!isContinuation(byte)) {
            return 0;
        }
        // Each continuation byte adds six bits. Example: E2 82 AC gives 0x2, then 0x82, then
        // 0x20AC, which is not below 0x800, so the length is 3.
        value = (value << 6U) | (byte & 0x3FU);
    }
    // Example: C0 80 decodes to 0, below 0x80, and is refused as overlong; F4 90 80 80 decodes to
    // 0x110000, past the last character.
    if (value < smallest || !isCharacter(value)) {
        return 0;
    }
    if (codePoint != nullptr) {
        *codePoint = value;
    }
    return length;
}

std::u32string decodeUtf8(std::string_view text, bool* wellFormed) {
    bool dropped = false;
    std::u32string out;
    out.reserve(text.size());
    while (!text.empty()) {
        char32_t codePoint = 0;
        const std::size_t length = utf8SequenceLength(text, &codePoint);
        if (length == 0) {
            dropped = true;
            // Dropping a single byte lets a well-formed sequence that follows a bad lead byte
            // still decode.
            text.remove_prefix(1);
            continue;
        }
        out.push_back(codePoint);
        text.remove_prefix(length);
    }
    if (wellFormed != nullptr) {
        *wellFormed = !dropped;
    }
    return out;
}

void appendUtf8(std::string& out, char32_t codePoint) {
    if (!isCharacter(codePoint)) {
        return;
    }
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        // Example: U+00E9 gives 0xC0 | 0x03 = C3 and then 0x80 | 0x29 = A9.
        out.push_back(static_cast<char>(0xC0U | (codePoint >> 6U)));
        out.push_back(static_cast<char>(0x80U | (codePoint & 0x3FU)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<char>(0xE0U | (codePoint >> 12U)));
        out.push_back(static_cast<char>(0x80U | ((codePoint >> 6U) & 0x3FU)));
        out.push_back(static_cast<char>(0x80U | (codePoint & 0x3FU)));
    } else {
        out.push_back(static_cast<char>(0xF0U | (codePoint >> 18U)));
        out.push_back(static_cast<char>(0x80U | ((codePoint >> 12U) & 0x3FU)));
        out.push_back(static_cast<char>(0x80U | ((codePoint >> 6U) & 0x3FU)));
        out.push_back(static_cast<char>(0x80U | (codePoint & 0x3FU)));
    }
}

}  // namespace player
