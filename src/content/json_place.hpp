#pragma once
// Places in a JSON document, written the way errors show them: characters[12].paths[0].d

#include <cstddef>
#include <string>
#include <string_view>

namespace content {

// Appends `.name` (no dot at the start of the path), or `["name"]` when the name is not a plain
// word of letters, digits and underscores, or longer than 40 bytes.
void appendMemberName(std::string& path, std::string_view name);
void appendElementIndex(std::string& path, std::size_t index);

// `text` in double quotes with JSON escapes (everything outside printable ASCII escaped), cut
// short after `longest` bytes, for showing in a message.
std::string quoteForMessage(std::string_view text, std::size_t longest = 40);

}  // namespace content
