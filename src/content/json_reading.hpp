#pragma once
// Typed reading of a JsonValue tree: each reader checks the kind and range of one value and
// throws a JsonFault naming the value's place when it is wrong.

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/json_document.hpp"
#include "content/json_place.hpp"
#include "player/definitions.hpp"

namespace content {

struct JsonFault {
    std::size_t offset = 0;  // a byte of the offending value (or key) in the text
    std::string path;
    std::string reason;
};

// A value with its place in the document.
struct JsonNode {
    const JsonValue* value = nullptr;
    std::string path;
};

[[noreturn]] void failAt(const JsonNode& node, std::string reason);

// "a number", "an object"...
std::string_view describeKind(JsonValue::Kind kind);
// The shortest text that reads back as `value` ("0.5", "16001").
std::string formatNumber(double value);

// The members of one object, checked on construction: it must be an object, every key must be
// one of `allowed`, and none may appear twice.
class JsonFields {
  public:
    JsonFields(const JsonNode& object, std::initializer_list<std::string_view> allowed);

    std::optional<JsonNode> find(std::string_view key) const;
    JsonNode get(std::string_view key) const;  // fails with "missing field" at the object's path + key

  private:
    JsonNode object_;
};

// Finds a member without checking the object's other keys (for the keys that decide which
// others are allowed). Nothing when `object` is not an object or lacks the key.
const JsonValue* findMember(const JsonValue& object, std::string_view key);

void expectKind(const JsonNode& node, JsonValue::Kind kind);
const std::vector<JsonValue>& readArray(const JsonNode& node);
JsonNode elementOf(const JsonNode& array, std::size_t index);  // `array` must have been read as an array
JsonNode memberOf(const JsonNode& object, const JsonValue& member);

bool readBoolean(const JsonNode& node);
const std::string& readString(const JsonNode& node);
const std::string& readNonEmptyString(const JsonNode& node);
double readNumber(const JsonNode& node);                                     // any finite number
double readNumberFrom(const JsonNode& node, double lowest, double highest);  // lowest to highest
double readPositiveNumber(const JsonNode& node, double highest);             // above 0, at most highest
long long readWholeNumber(const JsonNode& node, long long lowest, long long highest);

player::Rgba readColour(const JsonNode& node);          // "#RRGGBB" or "#RRGGBBAA"
player::Point readPoint(const JsonNode& node);          // [x, y]
player::Matrix readMatrix(const JsonNode& node);        // [a, b, c, d, tx, ty]
player::Rectangle readRectangle(const JsonNode& node);  // [x, y, width, height], sizes not negative

}  // namespace content
