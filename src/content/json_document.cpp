#include "content/json_document.hpp"

#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>

#include "content/json_place.hpp"

namespace content {
namespace {

// Hands the text to nlohmann-json one character at a time and notes how far it has read: its SAX
// interface tells what was read but not where, and the reader's position is all we need for that.
class TrackingIterator {
  public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    TrackingIterator() = default;
    TrackingIterator(const char* at, const char** furthest) : at_(at), furthest_(furthest) {}

    reference operator*() const { return *at_; }
    TrackingIterator& operator++() {
        ++at_;
        *furthest_ = at_;
        return *this;
    }
    TrackingIterator operator++(int) {
        TrackingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const TrackingIterator& other) const { return at_ == other.at_; }

  private:
    const char* at_ = nullptr;
    const char** furthest_ = nullptr;
};

bool isNumberCharacter(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// Builds the JsonValue tree from nlohmann-json's SAX events.
class TreeBuilder {
  public:
    TreeBuilder(const char* begin, const char* const* furthest) : begin_(begin), furthest_(furthest) {}

    bool null() {
        add(JsonValue::Kind::Null, lastByteRead());
        return true;
    }
    bool boolean(bool value) {
        add(JsonValue::Kind::Boolean, lastByteRead()).boolean = value;
        return true;
    }
    bool number_integer(std::int64_t value) { return number(static_cast<double>(value)); }
    bool number_unsigned(std::uint64_t value) { return number(static_cast<double>(value)); }
    bool number_float(double value, const std::string& /*asWritten*/) { return number(value); }
    bool string(std::string& value) {
        add(JsonValue::Kind::String, lastByteRead()).text = std::move(value);
        return true;
    }
    bool binary(nlohmann::json::binary_t& /*value*/) { return true; }  // JSON text never holds one
    bool start_object(std::size_t /*elements*/) { return open(JsonValue::Kind::Object); }
    bool key(std::string& name) {
        pendingKey_ = std::move(name);
        pendingKeyOffset_ = lastByteRead();
        hasPendingKey_ = true;
        return true;
    }
    bool end_object() {
        close();
        return true;
    }
    bool start_array(std::size_t /*elements*/) { return open(JsonValue::Kind::Array); }
    bool end_array() {
        close();
        return true;
    }
    bool parse_error(std::size_t position, const std::string& /*lastToken*/,
                     const nlohmann::json::exception& exception) {
        fail(position > 0 ? position - 1 : 0, describe(exception));
        return false;
    }

    JsonValue takeRoot() { return std::move(values_.front()); }
    const std::optional<JsonSyntaxError>& error() const { return error_; }

  private:
    std::size_t lastByteRead() const {
        const std::size_t read = static_cast<std::size_t>(*furthest_ - begin_);
        return read > 0 ? read - 1 : 0;
    }

    bool number(double value) {
        // The reader has looked one character past the number to see where it ends.
        std::size_t at = lastByteRead();
        if (at > 0 && !isNumberCharacter(begin_[at])) {
            --at;
        }
        add(JsonValue::Kind::Number, at).number = value;
        return true;
    }

    JsonValue& add(JsonValue::Kind kind, std::size_t offset) {
        JsonValue& value = values_.emplace_back();
        if (!open_.empty() && values_[open_.back()].kind == JsonValue::Kind::Object) {
            value.key = std::move(pendingKey_);
            value.keyOffset = pendingKeyOffset_;
            hasPendingKey_ = false;
        }
        value.kind = kind;
        value.offset = offset;
        return value;
    }

    bool open(JsonValue::Kind kind) {
        if (open_.size() >= static_cast<std::size_t>(maxJsonNesting)) {
            fail(lastByteRead(), "nested deeper than " + std::to_string(maxJsonNesting) + " levels");
            return false;
        }
        add(kind, lastByteRead());
        open_.push_back(values_.size() - 1);
        return true;
    }

    // A container's finished elements wait above it on the stack; closing moves them into it at
    // once, so that each container's items are allocated once, at their final size.
    void close() {
        const std::size_t container = open_.back();
        open_.pop_back();
        const auto first = values_.begin() + static_cast<std::ptrdiff_t>(container + 1);
        values_[container].items.assign(std::make_move_iterator(first),
                                        std::make_move_iterator(values_.end()));
        values_.erase(first, values_.end());
    }

    void fail(std::size_t offset, std::string reason) {
        error_ = JsonSyntaxError{offset, placeBeingRead(), std::move(reason)};
    }

    std::string placeBeingRead() const {
        std::string path;
        for (std::size_t level = 0; level < open_.size(); ++level) {
            const std::size_t container = open_[level];
            const bool innermost = level + 1 == open_.size();
            // Every value above an open container on the stack is one of its finished elements,
            // up to the next open container, which is the element being read.
            const std::size_t end = innermost ? values_.size() : open_[level + 1] + 1;
            const std::size_t elements = end - container - 1;
            if (values_[container].kind == JsonValue::Kind::Array) {
                // An inner level's element is the open one; the innermost is reading its next.
                appendElementIndex(path, innermost ? elements : elements - 1);
            } else if (innermost && hasPendingKey_) {
                appendMemberName(path, pendingKey_);
            } else if (elements > 0) {
                appendMemberName(path, values_[end - 1].key);
            }
        }
        return path;
    }

    static std::string describe(const nlohmann::json::exception& exception) {
        std::string what = exception.what();
        // Drop nlohmann's "[json.exception.parse_error.101] parse error at line 1, column 2: "; the
        // caller names the place itself.
        if (const auto bracket = what.find("] ");
            what.starts_with("[json.exception.") && bracket != std::string::npos) {
            what.erase(0, bracket + 2);
        }
        if (what.starts_with("parse error")) {
            if (const auto colon = what.find(": "); colon != std::string::npos) {
                what.erase(0, colon + 2);
            }
            return "malformed JSON: " + shortenLastRead(std::move(what));
        }
        return what;
    }

    // Bytes outside printable ASCII in the token (a byte-order mark, any UTF-8) as \xNN.
    static std::string escapeUnprintable(const std::string& text) {
        constexpr std::string_view hex = "0123456789abcdef";
        std::string shown;
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte >= 0x7F) {
                shown += "\\x";
                shown += hex[byte >> 4];
                shown += hex[byte & 0xFu];
            } else {
                shown += c;
            }
        }
        return shown;
    }

    // nlohmann quotes the whole token it was reading, which may be a string of any length.
    static std::string shortenLastRead(std::string what) {
        constexpr std::string_view marker = "; last read: '";
        constexpr std::size_t longest = 40;
        const auto start = what.find(marker);
        if (start == std::string::npos) {
            return escapeUnprintable(what);
        }
        const std::size_t first = start + marker.size();
        auto end = what.find("'; expected ", first);
        if (end == std::string::npos) {
            end = what.rfind('\'');
        }
        if (end != std::string::npos && end > first + longest) {
            what.replace(first + longest, end - first - longest, "...");
        }
        return escapeUnprintable(what);
    }

    const char* begin_;
    const char* const* furthest_;
    std::vector<JsonValue> values_;  // open containers and the finished values inside them
    std::vector<std::size_t> open_;  // where each open container stands in values_
    std::string pendingKey_;
    std::size_t pendingKeyOffset_ = 0;
    bool hasPendingKey_ = false;
    std::optional<JsonSyntaxError> error_;
};

}  // namespace

std::variant<JsonValue, JsonSyntaxError> parseJson(std::string_view text) {
    const char* furthest = text.data();
    TreeBuilder builder(text.data(), &furthest);
    const TrackingIterator first(text.data(), &furthest);
    const TrackingIterator last(text.data() + text.size(), &furthest);
    const bool parsed = nlohmann::json::sax_parse(first, last, &builder, nlohmann::json::input_format_t::json,
                                                  /*strict=*/true, /*ignore_comments=*/false);
    if (!parsed || builder.error()) {
        if (builder.error()) {
            return *builder.error();
        }
        return JsonSyntaxError{text.empty() ? 0 : text.size() - 1, {}, "malformed JSON"};
    }
    return builder.takeRoot();
}

int lineAt(std::string_view text, std::size_t offset) {
    const std::size_t end = std::min(offset, text.empty() ? 0 : text.size() - 1);
    return 1 +
           static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
}

}  // namespace content
