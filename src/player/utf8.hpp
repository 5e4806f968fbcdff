#pragma once
// UTF-8 to code points and back, for texts from the movie and from scripts: the loader
// compares a text's characters with its font's glyphs, and the renderer passes only
// whole characters on (cairo refuses malformed UTF-8 and marks the font it was given
// as failed).

#include <cstddef>
#include <string>
#include <string_view>

namespace player {

// The characters of a UTF-8 text; a malformed or overlong sequence, a surrogate or a
// value past U+10FFFF is dropped (one byte at a time) and decoding goes on after it.
// `wellFormed`, when given, tells whether nothing had to be dropped.
std::u32string decodeUtf8(std::string_view text, bool* wellFormed = nullptr);

// The length of the well-formed UTF-8 sequence at the start of `text` (1 to 4), or 0
// when the bytes there are malformed, overlong, cut short, a surrogate or past U+10FFFF.
// `codePoint`, when given, receives the character of a well-formed sequence.
std::size_t utf8SequenceLength(std::string_view text, char32_t* codePoint = nullptr);

// Appends the UTF-8 form of a code point; values that are no characters append nothing.
void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace player
