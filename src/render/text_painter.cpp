/*
 * Lays out and paints texts with cairo: a static text becomes one glyph run per source run at that
 * run's own x and baseline, while a text field keeps only the characters its font has, wraps them
 * greedily when asked, aligns each line in the box and stacks all lines into a single run. Layout
 * measures with a scaled font under an identity device transform, so glyph positions stay in the
 * text's own space. Painting rebuilds each run's scaled font with the device matrix, translation
 * removed, and shows the stored glyphs. TextPainter caches static layouts in a DefinitionCache and
 * keeps up to 16 field layouts, newest first, keyed by definition address and paragraph texts.
 */
#include "text_painter.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "player/utf8.hpp"

namespace render {

namespace {

constexpr double kGutter = 2.0;             // between a field's box and its text, on every side
constexpr double kLineHeightPerSize = 1.2;  // a line's height for one pixel of font size
constexpr double kLargestSize = 4096.0;     // past this a size is a mistake, not a text
// The vector reserves one slot more than this, so inserting the newest entry before trimming the
// oldest never reallocates.
constexpr std::size_t kKeptFieldLayouts = 16;

// NaN fails both comparisons, so it is rejected along with zero, negative and oversized values.
bool usableSize(double size) {
    return size > 0.0 && size <= kLargestSize;
}

// The font at a size with no device transform: what layout measures against.
CairoScaledFont layoutFont(const Font& font, double size, const FontFaces& fonts) {
    cairo_matrix_t fontMatrix;
    cairo_matrix_init_scale(&fontMatrix, size, size);
    cairo_matrix_t identity;
    cairo_matrix_init_identity(&identity);
    // Creation and pinning happen under the pins' lock, as they do in paintRuns.
    const auto lock = fonts.pins().lock();
    CairoScaledFont scaled(
        cairo_scaled_font_create(font.face.get(), &fontMatrix, &identity, fonts.options()));
    // The font is pinned before its status is checked, so a failed one is pinned too.
    fonts.pins().pin(scaled.get());
    // A failed font gives an empty handle; callers test it with !scaled and skip the run or field.
    if (cairo_scaled_font_status(scaled.get()) != CAIRO_STATUS_SUCCESS) {
        return nullptr;
    }
    return scaled;
}

// Glyphs for valid UTF-8 (see drawableText), the first one's origin at (x, y).
void appendGlyphs(cairo_scaled_font_t* scaled, const std::string& utf8, double x, double y,
                  std::vector<cairo_glyph_t>& out) {
    if (utf8.empty()) {
        return;
    }
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    // Cairo places each glyph after the previous one's advance, starting at (x, y); on failure
    // nothing is appended.
    if (cairo_scaled_font_text_to_glyphs(scaled, x, y, utf8.data(), static_cast<int>(utf8.size()), &glyphs,
                                         &count, nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS) {
        out.insert(out.end(), glyphs, glyphs + count);
    }
    // Freed on both paths, whether or not the conversion succeeded.
    cairo_glyph_free(glyphs);
}

// Cairo reports the bearings relative to the first glyph's origin, so that origin is added back.
// Example: first glyph at (10, 50), x_bearing 0.5, y_bearing -8, width 20 and height 10 give (9.5,
// 41, 22, 12).
std::optional<player::Rectangle> inkBounds(cairo_scaled_font_t* scaled,
                                           const std::vector<cairo_glyph_t>& glyphs) {
    if (glyphs.empty()) {
        return std::nullopt;
    }
    cairo_text_extents_t ink;
    cairo_scaled_font_glyph_extents(scaled, glyphs.data(), static_cast<int>(glyphs.size()), &ink);
    // A pixel of slack for anti-aliasing around the outlines.
    return player::Rectangle{glyphs.front().x + ink.x_bearing - 1.0, glyphs.front().y + ink.y_bearing - 1.0,
                             ink.width + 2.0, ink.height + 2.0};
}

std::string utf8Of(std::u32string_view text) {
    std::string out;
    // One byte per code point is the smallest size the UTF-8 form can take, so this is only a
    // lower bound.
    out.reserve(text.size());
    for (const char32_t codePoint : text) {
        player::appendUtf8(out, codePoint);
    }
    return out;
}

// Memoizes each code point's horizontal advance for one scaled font; a text's width is the sum of
// its characters' advances, each measured once.
class Advances {
  public:
    explicit Advances(cairo_scaled_font_t* scaled) : scaled_(scaled) {}

    double of(char32_t codePoint) {
        const auto it = known_.find(codePoint);
        if (it != known_.end()) {
            return it->second;
        }
        std::string utf8;
        player::appendUtf8(utf8, codePoint);
        cairo_text_extents_t extents;
        // Measures the character alone, so its x_advance is the distance to the next glyph's
        // origin.
        cairo_scaled_font_text_extents(scaled_, utf8.c_str(), &extents);
        known_.emplace(codePoint, extents.x_advance);
        return extents.x_advance;
    }

    double of(std::u32string_view text) {
        double width = 0.0;
        for (const char32_t codePoint : text) {
            width += of(codePoint);
        }
        return width;
    }

  private:
    cairo_scaled_font_t* scaled_;
    // Lives only as long as the Advances object, which is one layoutTextField call.
    std::unordered_map<char32_t, double> known_;
};

// Greedy line breaking: a line ends at the last space that lets it fit, or inside a
// word that is wider than a whole line; spaces may hang past the edge and the spaces at
// a break belong to neither line.
std::vector<std::u32string> wrapLines(std::u32string_view text, double available, Advances& advances) {
    std::vector<std::u32string> lines;
    std::size_t start = 0;
    while (true) {
        double width = 0.0;
        std::size_t end = start;
        std::size_t lastSpace = std::u32string_view::npos;
        while (end < text.size()) {
            const char32_t c = text[end];
            // A space never causes a break and always adds its width, which is how spaces hang
            // past the edge.
            if (c == U' ') {
                lastSpace = end;
            } else if (end > start && width + advances.of(c) > available) {
                break;
            }
            width += advances.of(c);
            ++end;
        }
        // The rest of the text is the last line, trailing spaces included; an empty text gives one
        // empty line.
        if (end == text.size()) {
            lines.emplace_back(text.substr(start));
            return lines;
        }
        // Example: advances of 10, available 30, text "ab cd": a=10, b=20, space=30 sets lastSpace
        // 2, then c would reach 40, so end is 3; the cut at 2 gives "ab", the space is skipped,
        // and "cd" follows. A space at start itself is not used as a cut, since that would make an
        // empty line.
        const std::size_t cut = lastSpace != std::u32string_view::npos && lastSpace > start ? lastSpace : end;
        lines.emplace_back(text.substr(start, cut - start));
        start = cut;
        // The spaces at a break are dropped, so the next line starts at its first non-space
        // character.
        while (start < text.size() && text[start] == U' ') {
            ++start;
        }
        // A text that ends in spaces after a break adds no empty last line.
        if (start == text.size()) {
            return lines;
        }
    }
}

// Alignment measures lines without their hanging spaces, so those spaces do not shift centred or
// right-aligned text.
std::u32string_view withoutTrailingSpaces(std::u32string_view line) {
    while (!line.empty() && line.back() == U' ') {
        line.remove_suffix(1);
    }
    return line;
}

void paintRuns(cairo_t* cr, const TextLayout& layout, const cairo_matrix_t& matrix, double alpha,
               bool coverage, const FontFaces& fonts) {
    // A scaled font carries the device transform without its translation.
    cairo_matrix_t fontCtm = matrix;
    fontCtm.x0 = 0.0;
    fontCtm.y0 = 0.0;
    // Texts are drawn one thread at a time, each font they use held (scaled_font_pins.hpp).
    const auto lock = fonts.pins().lock();
    for (const GlyphRun& run : layout.runs) {
        // Example: colour alpha 128 and alpha 0.5 give about 0.251.
        const double runAlpha = run.color.a / 255.0 * alpha;
        // In coverage mode a run with zero alpha is still drawn, because the caller's source
        // supplies the colour.
        if (run.glyphs.empty() || (!coverage && runAlpha <= 0.0)) {
            continue;
        }
        cairo_matrix_t fontMatrix;
        cairo_matrix_init_scale(&fontMatrix, run.size, run.size);
        // Sizing the font with the device transform matches it to the device resolution, while the
        // glyph positions stay in text space under the context matrix that the callers set.
        CairoScaledFont scaled(
            cairo_scaled_font_create(run.font->face.get(), &fontMatrix, &fontCtm, fonts.options()));
        fonts.pins().pin(scaled.get());
        // A font in error would leave the context in error for good.
        if (cairo_scaled_font_status(scaled.get()) != CAIRO_STATUS_SUCCESS) {
            continue;
        }
        cairo_set_scaled_font(cr, scaled.get());
        if (!coverage) {
            cairo_set_source_rgba(cr, run.color.r / 255.0, run.color.g / 255.0, run.color.b / 255.0,
                                  runAlpha);
        }
        cairo_show_glyphs(cr, run.glyphs.data(), static_cast<int>(run.glyphs.size()));
        // The context may have made a font of its own, with the target's font settings.
        fonts.pins().pin(cairo_get_scaled_font(cr));
    }
}

}  // namespace

TextLayout layoutStaticText(const player::StaticTextDef& def, const FontFaces& fonts) {
    TextLayout layout;
    for (const player::TextRun& source : def.runs) {
        const Font* font = fonts.find(source.font);
        // A skipped run is left out of the layout entirely and adds nothing to the bounds.
        if (font == nullptr || !usableSize(source.size)) {
            continue;
        }
        const CairoScaledFont scaled = layoutFont(*font, source.size, fonts);
        if (!scaled) {
            continue;
        }
        GlyphRun run{font, source.size, source.color, {}};
        appendGlyphs(scaled.get(), drawableText(*font, source.text), source.x, source.baseline, run.glyphs);
        layout.bounds = player::unite(layout.bounds, inkBounds(scaled.get(), run.glyphs));
        layout.runs.push_back(std::move(run));
    }
    return layout;
}

TextLayout layoutTextField(const player::EditTextDef& def, const std::vector<player::Paragraph>& paragraphs,
                           const FontFaces& fonts) {
    TextLayout layout;
    // A field's bounds are its whole box, not the ink of its glyphs.
    layout.bounds = def.box;
    const Font* font = fonts.find(def.font);
    if (font == nullptr || !usableSize(def.size)) {
        // An early return leaves the layout with no runs, which paintTextField treats as nothing
        // to draw.
        return layout;
    }
    const CairoScaledFont scaled = layoutFont(*font, def.size, fonts);
    if (!scaled) {
        return layout;
    }
    cairo_font_extents_t extents;
    cairo_scaled_font_extents(scaled.get(), &extents);
    const double lineHeight = def.size * kLineHeightPerSize;
    // The baseline splits a line in the proportion of the face's ascent to its descent.
    const double fontHeight = extents.ascent + extents.descent;
    // Example: size 20 gives a line height of 24; ascent 15 and descent 5 put the baseline 24 × 15
    // / 20 = 18 below the line's top. A font reporting zero height falls back to the size itself.
    const double baselineInLine = fontHeight > 0.0 ? lineHeight * extents.ascent / fontHeight : def.size;
    const double left = def.box.x + kGutter;
    // For a box narrower than 4 pixels this is negative, and wrapping then puts one character on
    // each line.
    const double available = def.box.width - 2 * kGutter;
    const double top = def.box.y + kGutter;

    Advances advances(scaled.get());
    GlyphRun run{font, def.size, def.color, {}};
    int lineIndex = 0;
    for (const player::Paragraph& paragraph : paragraphs) {
        std::u32string text;
        // Characters the font lacks are removed before measuring, so they take no width and never
        // reach cairo.
        for (const char32_t codePoint : player::decodeUtf8(paragraph.text)) {
            if (font->hasGlyph(codePoint)) {
                text.push_back(codePoint);
            }
        }
        const std::vector<std::u32string> lines =
            def.wordWrap ? wrapLines(text, available, advances) : std::vector<std::u32string>{text};
        for (const std::u32string& line : lines) {
            const double width = advances.of(withoutTrailingSpaces(line));
            double x = left;
            if (def.align == player::TextAlign::Center) {
                x += (available - width) / 2.0;
            } else if (def.align == player::TextAlign::Right) {
                x += available - width;
            }
            // lineIndex runs on across paragraphs. Example: top 12, line height 24, leading 2 and
            // baselineInLine 18 put the third line (index 2) at 12 + 52 + 18 = 82.
            const double baseline = top + lineIndex * (lineHeight + def.leading) + baselineInLine;
            appendGlyphs(scaled.get(), utf8Of(line), x, baseline, run.glyphs);
            ++lineIndex;
        }
    }
    // The single run is pushed even when it has no glyphs; paintTextField checks for that.
    layout.runs.push_back(std::move(run));
    return layout;
}

// Field definitions are recorded by address, so fieldLayout caches only the EditTextDef objects
// that live in movie.characters.
TextPainter::TextPainter(const player::MovieDef& movie, const FontFaces& fonts) : fonts_(fonts) {
    for (const auto& [id, def] : movie.characters) {
        if (const auto* text = std::get_if<player::StaticTextDef>(&def)) {
            staticTexts_.add(*text);
        } else if (const auto* field = std::get_if<player::EditTextDef>(&def)) {
            movieFields_.insert(field);
        }
    }
    fieldLayouts_.reserve(kKeptFieldLayouts + 1);
}

// The returned reference points either into the cache or at `once`, which the caller owns; either
// way it must not outlive the caller's use of `once`.
const TextLayout& TextPainter::staticLayout(const player::StaticTextDef& def, TextLayout& once) {
    const auto build = [this](const player::StaticTextDef& d) { return layoutStaticText(d, fonts_); };
    if (const TextLayout* cached = staticTexts_.find(def, build)) {
        return *cached;
    }
    once = build(def);
    return once;
}

const TextLayout& TextPainter::fieldLayout(const player::TextField& field, TextLayout& once) {
    const player::EditTextDef& def = field.definition();
    const std::vector<player::Paragraph>& paragraphs = field.paragraphs();
    // A definition that is not one of the movie's is laid out afresh on every call and never
    // stored.
    if (!movieFields_.contains(&def)) {
        once = layoutTextField(def, paragraphs, fonts_);
        return once;
    }
    // A match needs the same number of paragraphs, with equal texts in the same order.
    const auto sameText = [&paragraphs](const FieldEntry& entry) {
        return std::equal(entry.texts.begin(), entry.texts.end(), paragraphs.begin(), paragraphs.end(),
                          [](const std::string& text, const player::Paragraph& p) { return text == p.text; });
    };
    const auto found = std::find_if(fieldLayouts_.begin(), fieldLayouts_.end(), [&](const FieldEntry& entry) {
        return entry.def == &def && sameText(entry);
    });
    if (found != fieldLayouts_.end()) {
        // The hit moves to the front and the other entries keep their order, so the back always
        // holds the least recently used entry.
        std::rotate(fieldLayouts_.begin(), found, found + 1);
        return fieldLayouts_.front().layout;
    }
    FieldEntry entry{&def, {}, layoutTextField(def, paragraphs, fonts_)};
    entry.texts.reserve(paragraphs.size());
    for (const player::Paragraph& paragraph : paragraphs) {
        entry.texts.push_back(paragraph.text);
    }
    // Inserting at the front shifts the other entries, so a reference returned by an earlier call
    // is no longer valid after this one.
    fieldLayouts_.insert(fieldLayouts_.begin(), std::move(entry));
    if (fieldLayouts_.size() > kKeptFieldLayouts) {
        fieldLayouts_.pop_back();
    }
    return fieldLayouts_.front().layout;
}

void TextPainter::paintStaticText(cairo_t* cr, const player::StaticTextDef& def, const cairo_matrix_t& matrix,
                                  double alpha, bool coverage) {
    TextLayout once;
    const TextLayout& layout = staticLayout(def, once);
    // Glyph positions are in text space, so the context must carry the object's matrix while they
    // are shown.
    cairo_set_matrix(cr, &matrix);
    paintRuns(cr, layout, matrix, alpha, coverage, fonts_);
}

void TextPainter::paintTextField(cairo_t* cr, const player::TextField& field, const cairo_matrix_t& matrix,
                                 double alpha, bool coverage) {
    TextLayout once;
    const TextLayout& layout = fieldLayout(field, once);
    // A field with no usable font or no glyphs draws nothing and leaves the context untouched.
    if (layout.runs.empty() || layout.runs.front().glyphs.empty()) {
        return;
    }
    const player::Rectangle& box = field.definition().box;
    // save and restore confine both the clip and the matrix change to this field.
    cairo_save(cr);
    cairo_set_matrix(cr, &matrix);
    cairo_new_path(cr);
    cairo_rectangle(cr, box.x, box.y, box.width, box.height);
    cairo_clip(cr);
    paintRuns(cr, layout, matrix, alpha, coverage, fonts_);
    cairo_restore(cr);
}

std::optional<player::Rectangle> TextPainter::staticTextBounds(const player::StaticTextDef& def) {
    TextLayout once;
    // A static text that is not in the cache is laid out just for this call and the result is
    // thrown away.
    return staticLayout(def, once).bounds;
}

}  // namespace render
