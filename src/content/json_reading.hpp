#pragma once
// Typed reading of a JsonValue tree: each reader checks the kind and range of one value and
// throws a JsonFault pointing at the value when it is wrong. Faults carry the value itself, not
// its path, so that the happy path builds no strings; faultPath() writes the place out.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "content/json_document.hpp"
#include "player/definitions.hpp"

namespace content {

struct JsonFault {
    const JsonValue* value = nullptr;  // the offending value, or the object that lacks `missingMember`
    bool atKey = false;                // the member's name is at fault (unknown or duplicate key)
    std::string missingMember;
    std::string reason;
};

[[noreturn]] void failAt(const JsonValue& value, std::string reason);

// Where the fault stands in the document whose root is `root`: its path (characters[3].paths[0].d)
// and a byte of the offending text, for its line.
std::string faultPath(const JsonValue& root, const JsonFault& fault);
std::size_t faultOffset(const JsonFault& fault);

// "a number", "an object"...
std::string_view describeKind(JsonValue::Kind kind);
// The shortest text that reads back as `value` ("0.5", "16001").
std::string formatNumber(double value);

// The members of one object, checked on construction: it must be an object, every key must be
// one of `allowed`, and none may appear twice.
class JsonFields {
  public:
    JsonFields(const JsonValue& object, std::initializer_list<std::string_view> allowed);

    const JsonValue* find(std::string_view key) const;  // nothing when absent
    const JsonValue& get(std::string_view key) const;   // fails with "missing field" at the key's place

  private:
    const JsonValue& object_;
};

// Finds a member without checking the object's other keys (for the keys that decide which
// others are allowed). Nothing when `object` is not an object or lacks the key.
const JsonValue* findMember(const JsonValue& object, std::string_view key);
const JsonValue& requireMember(const JsonValue& object, std::string_view key);  // must be an object

void expectKind(const JsonValue& value, JsonValue::Kind kind);
const std::vector<JsonValue>& readArray(const JsonValue& value);

bool readBoolean(const JsonValue& value);
const std::string& readString(const JsonValue& value);
const std::string& readNonEmptyString(const JsonValue& value);
double readNumber(const JsonValue& value);                                     // any finite number
double readNumberFrom(const JsonValue& value, double lowest, double highest);  // lowest to highest
double readPositiveNumber(const JsonValue& value, double highest);             // above 0, at most highest
long long readWholeNumber(const JsonValue& value, long long lowest, long long highest);

int hexDigitValue(char c);                                // 0 to 15, or -1 for any other character
player::Rgba readColour(const JsonValue& value);          // "#RRGGBB" or "#RRGGBBAA"
player::Point readPoint(const JsonValue& value);          // [x, y]
player::Matrix readMatrix(const JsonValue& value);        // [a, b, c, d, tx, ty]
player::Rectangle readRectangle(const JsonValue& value);  // [x, y, width, height], sizes not negative

}  // namespace content
