#include "font_faces.hpp"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "player/utf8.hpp"

namespace render {

namespace {

struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// The pointer is into text, so it holds only while text lives unchanged.
const FcChar8* fcText(const std::string& text) {
    return reinterpret_cast<const FcChar8*>(text.c_str());
}

// Whether any of the pattern's values of `object` (a face has several family and style
// names, some localised) equals `wanted`, case aside.
bool hasName(const FcPattern* pattern, const char* object, const std::string& wanted) {
    FcChar8* value = nullptr;
    // Values are read by index until fontconfig reports no more.
    for (int i = 0; FcPatternGetString(pattern, object, i, &value) == FcResultMatch; ++i) {
        if (FcStrCmpIgnoreCase(value, fcText(wanted)) == 0) {
            return true;
        }
    }
    return false;
}

std::string describe(const player::FontDef& def) {
    std::string text = "font \"" + def.name + "\": stand-in face \"" + def.standIn;
    if (!def.style.empty()) {
        text += " " + def.style;
    }
    return text + "\"";
}

CairoFontFace resolveFace(const player::FontDef& def) {
    if (def.standIn.empty()) {
        throw std::runtime_error(describe(def) + " names no family");
    }
    Pattern wanted(FcPatternCreate());
    if (!wanted) {
        throw std::runtime_error(describe(def) + ": out of memory");
    }
    FcPatternAddString(wanted.get(), FC_FAMILY, fcText(def.standIn));
    if (!def.style.empty()) {
        FcPatternAddString(wanted.get(), FC_STYLE, fcText(def.style));
    }
    // Configuration and default substitutions fill in the pattern before matching, as fontconfig's
    // matching expects.
    FcConfigSubstitute(nullptr, wanted.get(), FcMatchPattern);
    FcDefaultSubstitute(wanted.get());
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(nullptr, wanted.get(), &result));
    // FcFontMatch gives the nearest installed face even when the family is absent, so the family,
    // and the style when one is asked for, are checked on the match; otherwise another face would
    // be drawn silently.
    if (!match || !hasName(match.get(), FC_FAMILY, def.standIn) ||
        (!def.style.empty() && !hasName(match.get(), FC_STYLE, def.style))) {
        throw std::runtime_error(describe(def) + " is not installed");
    }
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) {
        throw std::runtime_error(describe(def) + " has no font file");
    }
    // The index stays 0 when the match has none.
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
    // Only the file and the face index go to cairo: the matched pattern also carries the
    // system's hinting and anti-aliasing preferences, which would override ours.
    Pattern bare(FcPatternCreate());
    if (!bare) {
        throw std::runtime_error(describe(def) + ": out of memory");
    }
    FcPatternAddString(bare.get(), FC_FILE, file);
    FcPatternAddInteger(bare.get(), FC_INDEX, index);
    CairoFontFace face(cairo_ft_font_face_create_for_pattern(bare.get()));
    if (cairo_font_face_status(face.get()) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error(describe(def) + ": " +
                                 cairo_status_to_string(cairo_font_face_status(face.get())));
    }
    return face;
}

}  // namespace

bool Font::hasGlyph(char32_t codePoint) const {
    return glyphs.empty() || std::binary_search(glyphs.begin(), glyphs.end(), codePoint);
}

FontFaces::FontFaces(const std::vector<player::FontDef>& fonts) : options_(cairo_font_options_create()) {
    // Grey anti-aliasing with hinting off and unhinted metrics, set once here.
    cairo_font_options_set_antialias(options_.get(), CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options_.get(), CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options_.get(), CAIRO_HINT_METRICS_OFF);
    fonts_.reserve(fonts.size());
    for (const player::FontDef& def : fonts) {
        Font font{def.name, resolveFace(def), player::decodeUtf8(def.glyphs)};
        std::sort(font.glyphs.begin(), font.glyphs.end());
        // The sort serves hasGlyph's binary_search; unique then drops repeats, which a sorted list
        // holds next to each other.
        font.glyphs.erase(std::unique(font.glyphs.begin(), font.glyphs.end()), font.glyphs.end());
        fonts_.push_back(std::move(font));
    }
}

// A linear search; with two fonts of one name, the first defined wins.
const Font* FontFaces::find(std::string_view name) const {
    for (const Font& font : fonts_) {
        if (font.name == name) {
            return &font;
        }
    }
    return nullptr;
}

std::string drawableText(const Font& font, std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Each code point the font lacks is dropped: with glyphs for 'a' and 'b' only, "abc" becomes
    // "ab".
    for (const char32_t codePoint : player::decodeUtf8(text)) {
        if (font.hasGlyph(codePoint)) {
            player::appendUtf8(out, codePoint);
        }
    }
    return out;
}

}  // namespace render
