#pragma once
// Reading UTF-8 text as code points, to compare a text's characters with its font's glyphs.

#include <optional>
#include <string>
#include <string_view>

namespace content {

// Nothing when `text` is not well-formed UTF-8 (bad or overlong sequences, surrogates, code points
// past U+10FFFF).
std::optional<std::u32string> decodeUtf8(std::string_view text);

// One code point as UTF-8.
std::string encodeUtf8(char32_t codePoint);

}  // namespace content
