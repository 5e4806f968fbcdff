#pragma once
// The movie's fonts, each drawn by an installed stand-in face that fontconfig finds by
// family and style. An embedded font holds only some characters; a text draws only
// those, as the original does with its embedded outlines.

#include <string>
#include <string_view>
#include <vector>

#include "cairo_handles.hpp"
#include "player/definitions.hpp"
#include "scaled_font_pins.hpp"

namespace render {

struct Font {
    std::string name;
    CairoFontFace face;
    std::u32string glyphs;  // sorted; empty means every character the face has

    bool hasGlyph(char32_t codePoint) const;
};

class FontFaces {
  public:
    // Throws std::runtime_error naming the font when its stand-in family and style are
    // not installed (fontconfig would quietly give some other face).
    explicit FontFaces(const std::vector<player::FontDef>& fonts);

    // Null for a name the movie does not list.
    const Font* find(std::string_view name) const;

    // Settings that keep glyph outlines and advances free of the device's pixel grid,
    // so that a text lays out the same at every scale.
    const cairo_font_options_t* options() const { return options_.get(); }

    // The scaled fonts the painters of every thread make from these faces; guarded by
    // its own lock, so usable from painters that share these faces.
    ScaledFontPins& pins() const { return pins_; }

  private:
    std::vector<Font> fonts_;
    CairoFontOptions options_;
    mutable ScaledFontPins pins_;
};

// The characters of a text that its font draws, as UTF-8 that cairo accepts.
std::string drawableText(const Font& font, std::string_view text);

}  // namespace render
