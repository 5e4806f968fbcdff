/*
 * Helpers that read typed values out of a parsed JsonValue tree and throw a JsonFault at the first
 * value that does not fit. A fault holds only a pointer to the offending value, whether its key or
 * its value is meant, and for a missing field the absent name. faultPath and faultOffset later
 * turn that pointer into a readable path and a byte offset. JsonFields checks an object's keys
 * once against an allowed list. Each read function checks the kind first, then the range or shape.
 */
#include "content/json_reading.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "content/json_place.hpp"

namespace content {

using Kind = JsonValue::Kind;

// The fault points at the value itself, not at its key, and names no missing member.
void failAt(const JsonValue& value, std::string reason) {
    throw JsonFault{&value, false, {}, std::move(reason)};
}

namespace {

// Depth-first search for one value; the tree is at most maxJsonNesting deep.
bool appendPathTo(const JsonValue& node, const JsonValue* target, std::string& path) {
    // Builds the path one step at a time and undoes each step that leads elsewhere; the target is
    // matched by address, so it must lie in the same tree as `node`.
    if (&node == target) {
        return true;
    }
    for (std::size_t i = 0; i < node.items.size(); ++i) {
        const std::size_t before = path.size();
        if (node.kind == Kind::Object) {
            appendMemberName(path, node.items[i].key);
        } else {
            appendElementIndex(path, i);
        }
        if (appendPathTo(node.items[i], target, path)) {
            return true;
        }
        path.resize(before);
    }
    return false;
}

}  // namespace

// A missing field points at its object, so the field's name follows the object's path:
// characters[3] plus id gives characters[3].id. When the value is not in this tree, the path holds
// only that name, if there is one.
std::string faultPath(const JsonValue& root, const JsonFault& fault) {
    std::string path;
    appendPathTo(root, fault.value, path);
    if (!fault.missingMember.empty()) {
        appendMemberName(path, fault.missingMember);
    }
    return path;
}

std::size_t faultOffset(const JsonFault& fault) {
    // Unknown and duplicate keys are reported at the member's name, and every other fault at the
    // value's first token.
    return fault.atKey ? fault.value->keyOffset : fault.value->offset;
}

std::string_view describeKind(Kind kind) {
    switch (kind) {
        case Kind::Null:
            return "null";
        case Kind::Boolean:
            return "true or false";
        case Kind::Number:
            return "a number";
        case Kind::String:
            return "a string";
        case Kind::Array:
            return "an array";
        case Kind::Object:
            return "an object";
    }
    // Reached only for a kind outside the enum.
    return "a value";
}

std::string formatNumber(double value) {
    std::array<char, 32> buffer{};
    // to_chars without a precision writes the shortest text that reads back as the same double, so
    // 0.1 prints as 0.1 and 1000 as 1000.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

JsonFields::JsonFields(const JsonValue& object, std::initializer_list<std::string_view> allowed)
    : object_(object) {
    expectKind(object_, Kind::Object);
    // Each allowed key may appear once. The 32 flags bound the list, and a longer list is a fault
    // in the calling code, not in the document.
    std::array<bool, 32> seen{};  // by index in `allowed`
    if (allowed.size() > seen.size()) {
        throw std::logic_error("JsonFields: too many keys");
    }
    for (const JsonValue& member : object_.items) {
        const auto known = std::find(allowed.begin(), allowed.end(), member.key);
        const auto index = static_cast<std::size_t>(known - allowed.begin());
        // For example, allowed keys id and paths with a member colour give "unknown key (known
        // here: id, paths)", reported at colour's name.
        if (known == allowed.end()) {
            std::string names;
            for (const std::string_view key : allowed) {
                names += names.empty() ? "" : ", ";
                names += key;
            }
            throw JsonFault{&member, true, {}, "unknown key (known here: " + names + ")"};
        }
        if (seen[index]) {
            throw JsonFault{&member, true, {}, "duplicate key"};
        }
        seen[index] = true;
    }
}

// The constructor has refused duplicates, so the first match is the only one.
const JsonValue* JsonFields::find(std::string_view key) const {
    return findMember(object_, key);
}

const JsonValue& JsonFields::get(std::string_view key) const {
    return requireMember(object_, key);
}

const JsonValue* findMember(const JsonValue& object, std::string_view key) {
    if (object.kind != Kind::Object) {
        return nullptr;
    }
    for (const JsonValue& member : object.items) {
        if (member.key == key) {
            return &member;
        }
    }
    return nullptr;
}

const JsonValue& requireMember(const JsonValue& object, std::string_view key) {
    const JsonValue* member = findMember(object, key);
    if (member == nullptr) {
        // Points at the object and carries the absent name, so faultPath can name where the field
        // should be.
        throw JsonFault{&object, false, std::string(key), "missing field"};
    }
    return *member;
}

void expectKind(const JsonValue& value, Kind kind) {
    if (value.kind != kind) {
        failAt(value, "expected " + std::string(describeKind(kind)) + ", found " +
                          std::string(describeKind(value.kind)));
    }
}

const std::vector<JsonValue>& readArray(const JsonValue& value) {
    expectKind(value, Kind::Array);
    return value.items;
}

bool readBoolean(const JsonValue& value) {
    expectKind(value, Kind::Boolean);
    return value.boolean;
}

const std::string& readString(const JsonValue& value) {
    expectKind(value, Kind::String);
    return value.text;
}

const std::string& readNonEmptyString(const JsonValue& value) {
    const std::string& text = readString(value);
    if (text.empty()) {
        failAt(value, "expected a non-empty string");
    }
    return text;
}

double readNumber(const JsonValue& value) {
    expectKind(value, Kind::Number);
    if (!std::isfinite(value.number)) {
        failAt(value, "expected a finite number");
    }
    return value.number;
}

double readNumberFrom(const JsonValue& value, double lowest, double highest) {
    const double number = readNumber(value);
    if (number < lowest || number > highest) {
        failAt(value, "expected a number from " + formatNumber(lowest) + " to " + formatNumber(highest) +
                          ", found " + formatNumber(number));
    }
    return number;
}

double readPositiveNumber(const JsonValue& value, double highest) {
    const double number = readNumber(value);
    // Zero is refused; the upper bound is inclusive.
    if (!(number > 0.0) || number > highest) {
        failAt(value, "expected a number above 0 and at most " + formatNumber(highest) + ", found " +
                          formatNumber(number));
    }
    return number;
}

long long readWholeNumber(const JsonValue& value, long long lowest, long long highest) {
    const double number = readNumber(value);
    // Whole means no fraction: 1e3 is read as 1000, while 2.5 is refused. The bounds are compared
    // as doubles.
    if (number != std::floor(number) || number < static_cast<double>(lowest) ||
        number > static_cast<double>(highest)) {
        failAt(value, "expected a whole number from " + std::to_string(lowest) + " to " +
                          std::to_string(highest) + ", found " + formatNumber(number));
    }
    return static_cast<long long>(number);
}

namespace {

template <std::size_t count>
std::array<double, count> readNumbers(const JsonValue& value, std::string_view what) {
    const std::vector<JsonValue>& items = readArray(value);
    // A wrong count is reported at the array, and a wrong element kind at that element.
    if (items.size() != count) {
        failAt(value, "expected " + std::string(what) + ": an array of " + std::to_string(count) +
                          " numbers, found " + std::to_string(items.size()) + " elements");
    }
    std::array<double, count> numbers{};
    for (std::size_t i = 0; i < count; ++i) {
        numbers[i] = readNumber(items[i]);
    }
    return numbers;
}

}  // namespace

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    // Not a hex digit; readColour's check relies on this to refuse the text.
    return -1;
}

player::Rgba readColour(const JsonValue& value) {
    const std::string& text = readString(value);
    const bool wellFormed =
        (text.size() == 7 || text.size() == 9) && text[0] == '#' &&
        std::all_of(text.begin() + 1, text.end(), [](char c) { return hexDigitValue(c) >= 0; });
    if (!wellFormed) {
        failAt(value, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found " + quoteForMessage(text));
    }
    auto channel = [&](std::size_t at) {
        // Two hex digits make a channel: #ff8000 gives 255, 128 and 0, with alpha 255 because no
        // fourth pair is written.
        return static_cast<std::uint8_t>(hexDigitValue(text[at]) * 16 + hexDigitValue(text[at + 1]));
    };
    return player::Rgba{channel(1), channel(3), channel(5),
                        text.size() == 9 ? channel(7) : std::uint8_t{255}};
}

player::Point readPoint(const JsonValue& value) {
    const auto n = readNumbers<2>(value, "a point [x, y]");
    return {n[0], n[1]};
}

player::Matrix readMatrix(const JsonValue& value) {
    // The six numbers go to player::Matrix in the order written.
    const auto n = readNumbers<6>(value, "a matrix [a, b, c, d, tx, ty]");
    return {n[0], n[1], n[2], n[3], n[4], n[5]};
}

player::Rectangle readRectangle(const JsonValue& value) {
    const auto n = readNumbers<4>(value, "a rectangle [x, y, width, height]");
    // A width or height of zero is allowed; x and y may be any finite number.
    if (n[2] < 0.0 || n[3] < 0.0) {
        failAt(value, "a rectangle's width and height must not be negative");
    }
    return {n[0], n[1], n[2], n[3]};
}

}  // namespace content
