/*
 * Checks UTF-8 decoding into code points, which keeps whole characters and drops malformed bytes,
 * an optional flag that reports whether the input was well formed, and encoding, which writes
 * nothing for values that are not Unicode scalar values.
 */
#include "player/utf8.hpp"

#include <gtest/gtest.h>

namespace player {
namespace {

TEST(Utf8, DecodesWholeCharactersAndDropsMalformedBytes) {
    const struct {
        std::string text;
        std::u32string characters;
    } cases[] = {
        {"está ñ", U"está ñ"},
        {"\xe2\x82\xac\xf0\x9f\x9a\x97", U"\u20ac\U0001F697"},
        {"a\xff"
         "b",
         U"ab"},                      // a byte that starts nothing
        {"a\xc3", U"a"},              // cut short at the end
        {"\xc3(", U"("},              // a lead byte without its continuation
        {"\xc0\xaf", U""},            // overlong form of '/'
        {"\xed\xa0\x80z", U"z"},      // a surrogate
        {"\xf4\x90\x80\x80!", U"!"},  // past U+10FFFF
    };
    for (const auto& [text, characters] : cases) {
        EXPECT_EQ(decodeUtf8(text), characters) << text;
    }
}

TEST(Utf8, TellsWhetherTheTextWasWellFormed) {
    // Starts false so the first case shows that decoding sets it to true.
    bool wellFormed = false;
    EXPECT_EQ(decodeUtf8("está", &wellFormed), U"está");
    EXPECT_TRUE(wellFormed);
    EXPECT_EQ(decodeUtf8("a\xc3", &wellFormed), U"a");
    EXPECT_FALSE(wellFormed);
    // These bytes have the shape of a three-byte sequence but stand for a surrogate, so they are
    // dropped and the text counts as malformed.
    EXPECT_EQ(decodeUtf8("\xed\xa0\x80", &wellFormed), U"");  // a surrogate
    EXPECT_FALSE(wellFormed);
}

TEST(Utf8, EncodesWhatItDecodes) {
    // The characters take one, one, two, three, four and two bytes, so every encoded length is
    // round-tripped.
    const std::u32string characters = U"0 é€\U0001F697\u00a0";
    std::string utf8;
    for (const char32_t c : characters) {
        appendUtf8(utf8, c);
    }
    EXPECT_EQ(decodeUtf8(utf8), characters);
    std::string nothing;
    // A surrogate and a value past U+10FFFF each append nothing.
    appendUtf8(nothing, 0xD800);
    appendUtf8(nothing, 0x110000);
    EXPECT_TRUE(nothing.empty());
}

}  // namespace
}  // namespace player
