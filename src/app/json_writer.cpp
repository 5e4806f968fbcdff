/*
 * Produces JSON text by appending to one string. Each value method first calls beforeValue, which
 * keeps a stack of per-container flags so that every value except the first in an object or array
 * gets a comma, and no comma follows a key. Strings pass through appendQuoted, which escapes
 * quotes, backslashes and control bytes and keeps valid UTF-8 sequences whole. Numbers go through
 * shortestNumberText, and non-finite ones are written as quoted strings.
 */
#include "app/json_writer.hpp"

#include <array>
#include <charconv>
#include <cmath>

#include "player/utf8.hpp"

namespace app {

namespace {

void appendUnicodeEscape(std::string& out, unsigned codeUnit) {
    constexpr std::string_view kHex = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) {
        out += kHex[(codeUnit >> shift) & 0xFu];
    }
}

}  // namespace

std::string shortestNumberText(double value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "Infinity" : "-Infinity";
    }
    std::array<char, 32> buffer{};
    // std::to_chars with no format gives the shortest text that reads back to the same double, so
    // 5.0 becomes "5" and 0.1 becomes "0.1"; the result ends at result.ptr.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

// A value right after a key takes no comma, because key() already counted as the value. Otherwise
// the innermost container's flag decides the comma and is then set. At top level, with an empty
// stack, nothing is added.
void JsonWriter::beforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!hasValue_.empty()) {
        if (hasValue_.back()) {
            text_ += ',';
        }
        hasValue_.back() = true;
    }
}

void JsonWriter::beginObject() {
    beforeValue();
    text_ += '{';
    hasValue_.push_back(false);
}

void JsonWriter::endObject() {
    // Pops the flag that beginObject pushed, so the enclosing container's flag decides the next
    // comma.
    hasValue_.pop_back();
    text_ += '}';
}

void JsonWriter::beginArray() {
    beforeValue();
    text_ += '[';
    hasValue_.push_back(false);
}

void JsonWriter::endArray() {
    hasValue_.pop_back();
    text_ += ']';
}

// The key goes through the comma logic itself; afterKey_ then makes the following value skip that
// logic once.
void JsonWriter::key(std::string_view name) {
    beforeValue();
    appendQuoted(name);
    text_ += ':';
    afterKey_ = true;
}

void JsonWriter::number(double value) {
    // NaN and the infinities are not JSON numbers, so string() writes them quoted as "NaN",
    // "Infinity" or "-Infinity", and it calls beforeValue itself.
    if (!std::isfinite(value)) {
        string(shortestNumberText(value));
        return;
    }
    beforeValue();
    text_ += shortestNumberText(value);
}

void JsonWriter::integer(std::int64_t value) {
    beforeValue();
    std::array<char, 24> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    text_.append(buffer.data(), result.ptr);
}

void JsonWriter::value(const player::Value& value) {
    if (value.isUndefined()) {
        string("undefined");
    } else {
        number(value.toNumber());
    }
}

void JsonWriter::string(std::string_view text) {
    beforeValue();
    appendQuoted(text);
}

void JsonWriter::appendQuoted(std::string_view text) {
    text_ += '"';
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text.front());
        if (byte == '"' || byte == '\\') {
            text_ += '\\';
            text_ += static_cast<char>(byte);
        } else if (byte == '\n') {
            text_ += "\\n";
        } else if (byte == '\r') {
            text_ += "\\r";
        } else if (byte == '\t') {
            text_ += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            appendUnicodeEscape(text_, byte);
        } else if (byte >= 0x80) {
            // A non-ASCII byte: when utf8SequenceLength accepts the sequence, it is copied whole.
            // A length of 0 marks invalid input, so that one byte becomes U+FFFD (EF BF BD) and
            // scanning goes on at the next byte.
            const std::size_t length = player::utf8SequenceLength(text);
            if (length == 0) {
                text_ += "\xEF\xBF\xBD";
                text.remove_prefix(1);
                continue;
            }
            text_.append(text.substr(0, length));
            text.remove_prefix(length);
            continue;
        } else {
            text_ += static_cast<char>(byte);
        }
        text.remove_prefix(1);
    }
    text_ += '"';
}

void JsonWriter::boolean(bool value) {
    beforeValue();
    text_ += value ? "true" : "false";
}

void JsonWriter::null() {
    beforeValue();
    text_ += "null";
}

}  // namespace app
