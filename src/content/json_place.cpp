#include "content/json_place.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace content {

void appendMemberName(std::string& path, std::string_view name) {
    constexpr std::size_t longestPlain = 40;
    const bool plain =
        !name.empty() && name.size() <= longestPlain && std::all_of(name.begin(), name.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        });
    if (plain) {
        if (!path.empty()) {
            path += '.';
        }
        path += name;
        return;
    }
    // Quoted, escaped and cut short, so that odd or long names print harmlessly.
    path += '[';
    path += quoteForMessage(name);
    path += ']';
}

std::string quoteForMessage(std::string_view text, std::size_t longest) {
    const bool cut = text.size() > longest;
    // JSON's own escapes for everything outside printable ASCII (a byte-order mark is
    // "\ufeff"), and U+FFFD for bytes that are not UTF-8.
    std::string shown = nlohmann::json(std::string(text.substr(0, longest)))
                            .dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
    // JSON leaves DEL as it is.
    for (std::size_t at = shown.find('\x7f'); at != std::string::npos; at = shown.find('\x7f', at)) {
        shown.replace(at, 1, "\\u007f");
    }
    if (cut) {
        shown.insert(shown.size() - 1, "...");
    }
    return shown;
}

void appendElementIndex(std::string& path, std::size_t index) {
    path += '[';
    path += std::to_string(index);
    path += ']';
}

}  // namespace content
