#pragma once
// Builds the text of one JSON value by hand, because the trace and the probe promise
// a number format no JSON library gives: whole doubles without a fraction (5, not
// 5.0), every other number as the shortest text that reads back to the same double,
// and NaN and the infinities as the strings "NaN", "Infinity" and "-Infinity".
// Commas are placed by the writer; a key must come before each value of an object.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "player/value.hpp"

namespace app {

class JsonWriter {
  public:
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(std::string_view name);

    void number(double value);
    void integer(std::int64_t value);
    // The undefined value as the string "undefined", a number as number() writes it.
    void value(const player::Value& value);
    // Bytes that are not valid UTF-8 are written as U+FFFD, so the line stays valid JSON.
    void string(std::string_view text);
    void boolean(bool value);
    void null();

    const std::string& text() const { return text_; }

  private:
    void beforeValue();
    void appendQuoted(std::string_view text);

    std::string text_;
    // One entry per open object or array: whether a value has been written in it.
    std::vector<bool> hasValue_;
    bool afterKey_ = false;
};

// The shortest text that reads back to the same double; NaN and the infinities as
// the bare words NaN, Infinity and -Infinity (the caller quotes them).
std::string shortestNumberText(double value);

}  // namespace app
