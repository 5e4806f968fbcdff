#pragma once
// UTF-8 to code points and back. Texts reach the renderer from the movie and from
// scripts; cairo refuses malformed UTF-8 (and marks the font it was given as failed),
// so every text is decoded here first and only whole characters go on.

#include <string>
#include <string_view>

namespace render {

// The characters of a UTF-8 text; a malformed or overlong sequence, a surrogate or a
// value past U+10FFFF is dropped (one byte at a time) and decoding goes on after it.
std::u32string decodeUtf8(std::string_view text);

// Appends the UTF-8 form of a code point; values that are no characters append nothing.
void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace render
