#include "content/json_reading.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace content {

using Kind = JsonValue::Kind;

void failAt(const JsonNode& node, std::string reason) {
    throw JsonFault{node.value->offset, node.path, std::move(reason)};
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
    return "a value";
}

std::string formatNumber(double value) {
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

JsonFields::JsonFields(const JsonNode& object, std::initializer_list<std::string_view> allowed)
    : object_(object) {
    expectKind(object_, Kind::Object);
    std::vector<bool> seen(allowed.size(), false);
    for (const JsonValue& member : object_.value->items) {
        std::size_t index = 0;
        for (const std::string_view key : allowed) {
            if (key == member.key) {
                break;
            }
            ++index;
        }
        std::string path = object_.path;
        appendMemberName(path, member.key);
        if (index == allowed.size()) {
            std::string known;
            for (const std::string_view key : allowed) {
                known += known.empty() ? "" : ", ";
                known += key;
            }
            throw JsonFault{member.keyOffset, std::move(path), "unknown key (known here: " + known + ")"};
        }
        if (seen[index]) {
            throw JsonFault{member.keyOffset, std::move(path), "duplicate key"};
        }
        seen[index] = true;
    }
}

std::optional<JsonNode> JsonFields::find(std::string_view key) const {
    const JsonValue* member = findMember(*object_.value, key);
    if (member == nullptr) {
        return std::nullopt;
    }
    return memberOf(object_, *member);
}

JsonNode JsonFields::get(std::string_view key) const {
    std::optional<JsonNode> member = find(key);
    if (!member) {
        std::string path = object_.path;
        appendMemberName(path, key);
        throw JsonFault{object_.value->offset, std::move(path), "missing field"};
    }
    return std::move(*member);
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

void expectKind(const JsonNode& node, Kind kind) {
    if (node.value->kind != kind) {
        failAt(node, "expected " + std::string(describeKind(kind)) + ", found " +
                         std::string(describeKind(node.value->kind)));
    }
}

const std::vector<JsonValue>& readArray(const JsonNode& node) {
    expectKind(node, Kind::Array);
    return node.value->items;
}

JsonNode elementOf(const JsonNode& array, std::size_t index) {
    JsonNode element{&array.value->items[index], array.path};
    appendElementIndex(element.path, index);
    return element;
}

JsonNode memberOf(const JsonNode& object, const JsonValue& member) {
    JsonNode node{&member, object.path};
    appendMemberName(node.path, member.key);
    return node;
}

bool readBoolean(const JsonNode& node) {
    expectKind(node, Kind::Boolean);
    return node.value->boolean;
}

const std::string& readString(const JsonNode& node) {
    expectKind(node, Kind::String);
    return node.value->text;
}

const std::string& readNonEmptyString(const JsonNode& node) {
    const std::string& text = readString(node);
    if (text.empty()) {
        failAt(node, "expected a non-empty string");
    }
    return text;
}

double readNumber(const JsonNode& node) {
    expectKind(node, Kind::Number);
    if (!std::isfinite(node.value->number)) {
        failAt(node, "expected a finite number");
    }
    return node.value->number;
}

double readNumberFrom(const JsonNode& node, double lowest, double highest) {
    const double value = readNumber(node);
    if (value < lowest || value > highest) {
        failAt(node, "expected a number from " + formatNumber(lowest) + " to " + formatNumber(highest) +
                         ", found " + formatNumber(value));
    }
    return value;
}

double readPositiveNumber(const JsonNode& node, double highest) {
    const double value = readNumber(node);
    if (!(value > 0.0) || value > highest) {
        failAt(node, "expected a number above 0 and at most " + formatNumber(highest) + ", found " +
                         formatNumber(value));
    }
    return value;
}

long long readWholeNumber(const JsonNode& node, long long lowest, long long highest) {
    const double value = readNumber(node);
    const auto range = " from " + std::to_string(lowest) + " to " + std::to_string(highest);
    if (value != std::floor(value)) {
        failAt(node, "expected a whole number" + range + ", found " + formatNumber(value));
    }
    if (value < static_cast<double>(lowest) || value > static_cast<double>(highest)) {
        failAt(node, "expected a whole number" + range + ", found " + formatNumber(value));
    }
    return static_cast<long long>(value);
}

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::vector<double> readNumbers(const JsonNode& node, std::size_t count, std::string_view what) {
    const std::vector<JsonValue>& items = readArray(node);
    if (items.size() != count) {
        failAt(node, "expected " + std::string(what) + ": an array of " + std::to_string(count) +
                         " numbers, found " + std::to_string(items.size()) + " elements");
    }
    std::vector<double> numbers;
    numbers.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        numbers.push_back(readNumber(elementOf(node, i)));
    }
    return numbers;
}

}  // namespace

player::Rgba readColour(const JsonNode& node) {
    const std::string& text = readString(node);
    const bool wellFormed =
        (text.size() == 7 || text.size() == 9) && text[0] == '#' &&
        std::all_of(text.begin() + 1, text.end(), [](char c) { return hexDigit(c) >= 0; });
    if (!wellFormed) {
        failAt(node, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found " + quoteForMessage(text));
    }
    auto channel = [&](std::size_t at) {
        return static_cast<std::uint8_t>(hexDigit(text[at]) * 16 + hexDigit(text[at + 1]));
    };
    return player::Rgba{channel(1), channel(3), channel(5),
                        text.size() == 9 ? channel(7) : std::uint8_t{255}};
}

player::Point readPoint(const JsonNode& node) {
    const std::vector<double> n = readNumbers(node, 2, "a point [x, y]");
    return {n[0], n[1]};
}

player::Matrix readMatrix(const JsonNode& node) {
    const std::vector<double> n = readNumbers(node, 6, "a matrix [a, b, c, d, tx, ty]");
    return {n[0], n[1], n[2], n[3], n[4], n[5]};
}

player::Rectangle readRectangle(const JsonNode& node) {
    const std::vector<double> n = readNumbers(node, 4, "a rectangle [x, y, width, height]");
    if (n[2] < 0.0 || n[3] < 0.0) {
        failAt(node, "a rectangle's width and height are not negative");
    }
    return {n[0], n[1], n[2], n[3]};
}

}  // namespace content
