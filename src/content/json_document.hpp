#pragma once
// A JSON text read into a tree that remembers where each value stands in the text, so that faults
// found after parsing can still name their line. nlohmann-json reads the text; this adds the places.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace content {

struct JsonValue {
    enum class Kind : std::uint8_t { Null, Boolean, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0.0;  // always finite
    std::string text;     // a string's decoded UTF-8
    // An array's elements, or an object's members in the order written (duplicates kept, so that
    // the reader can refuse them).
    std::vector<JsonValue> items;
    std::string key;            // a member's name
    std::size_t keyOffset = 0;  // a byte of the member's name in the text
    std::size_t offset = 0;     // a byte of the value's first token in the text
};

struct JsonSyntaxError {
    std::size_t offset = 0;  // the byte at which reading stopped
    std::string path;        // the place being read then, e.g. characters[3].paths
    std::string reason;
};

// Nesting deeper than this is refused: the movie needs far less, and a bound keeps the tree's
// recursive destruction safe from hostile input.
inline constexpr int maxJsonNesting = 32;

// Parses one whole JSON document (nothing but white space may follow it; no comments). Fails with
// the place and reason of the first fault: malformed text, invalid UTF-8, a number too large for a
// double, or nesting deeper than maxJsonNesting.
std::variant<JsonValue, JsonSyntaxError> parseJson(std::string_view text);

// The 1-based line holding byte `offset` of `text` (offsets past the end count as the last line).
int lineAt(std::string_view text, std::size_t offset);

}  // namespace content
