#pragma once
// Texts: the glyph runs of static texts and the lines of text fields, laid out once in
// the text's own space (glyph positions free of any pixel grid) and drawn under the
// object's matrix.

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "cairo_handles.hpp"
#include "definition_cache.hpp"
#include "font_faces.hpp"
#include "player/definitions.hpp"
#include "player/text_field.hpp"

namespace render {

struct GlyphRun {
    const Font* font = nullptr;
    double size = 0.0;
    player::Rgba color;
    std::vector<cairo_glyph_t> glyphs;  // positioned in the text's own space
};

struct TextLayout {
    std::vector<GlyphRun> runs;
    std::optional<player::Rectangle> bounds;  // where the glyphs' ink may fall
};

// Static text: every run on its baseline from its x. A run whose font the movie does
// not list, or whose size is not a usable number of pixels, draws nothing.
TextLayout layoutStaticText(const player::StaticTextDef& def, const FontFaces& fonts);

// A text field's paragraphs in its own format: one line each, broken at spaces (or
// inside a word longer than a line) when the field wraps and a line is wider than the
// box; lines one after another from the top of the box, each size × 1.2 + leading
// high, inside a gutter of 2 pixels, aligned within the box.
TextLayout layoutTextField(const player::EditTextDef& def, const std::vector<player::Paragraph>& paragraphs,
                           const FontFaces& fonts);

class TextPainter {
  public:
    // Keeps a reference to the fonts, which must outlive the painter.
    TextPainter(const player::MovieDef& movie, const FontFaces& fonts);

    // Both draw under `matrix`, which must be invertible, colours' alpha multiplied by
    // `alpha`; with `coverage` the glyphs take the current source instead.
    void paintStaticText(cairo_t* cr, const player::StaticTextDef& def, const cairo_matrix_t& matrix,
                         double alpha, bool coverage);
    // A text field shows nothing outside its box.
    void paintTextField(cairo_t* cr, const player::TextField& field, const cairo_matrix_t& matrix,
                        double alpha, bool coverage);

    std::optional<player::Rectangle> staticTextBounds(const player::StaticTextDef& def);

  private:
    struct FieldEntry {
        const player::EditTextDef* def = nullptr;
        std::vector<std::string> texts;
        TextLayout layout;
    };
    const TextLayout& staticLayout(const player::StaticTextDef& def, TextLayout& once);
    const TextLayout& fieldLayout(const player::TextField& field, TextLayout& once);

    const FontFaces& fonts_;
    DefinitionCache<player::StaticTextDef, TextLayout> staticTexts_;
    std::unordered_set<const player::EditTextDef*> movieFields_;
    // The latest layouts of fields, newest first. A field's text can change every
    // frame (the counter does, once a second), so only a few are kept.
    std::vector<FieldEntry> fieldLayouts_;
};

}  // namespace render
