/*
 * Tests text layout and painting against one set of font faces built from the test stage's balloon
 * font. layoutTextField is checked for line spacing, wrapping, breaking long words, alignment
 * inside the box's gutter, and drawing only glyphs the font has. layoutStaticText is checked for
 * placing each run at its own x and baseline. TextPainter is checked for drawing from several
 * threads on shared faces. The helpers read layouts back as distinct baselines, glyph counts and
 * the horizontal extent of the first run.
 */
#include "render/text_painter.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "test_stage.hpp"

namespace render {
namespace {

// Distinct baselines of a layout's glyphs, top to bottom.
std::vector<double> baselines(const TextLayout& layout) {
    // A sorted set drops repeats, so its size is the number of lines, given that glyphs of one
    // line share an exact y.
    std::set<double> ys;
    for (const GlyphRun& run : layout.runs) {
        for (const cairo_glyph_t& glyph : run.glyphs) {
            ys.insert(glyph.y);
        }
    }
    return {ys.begin(), ys.end()};
}

std::size_t glyphCount(const TextLayout& layout) {
    std::size_t count = 0;
    for (const GlyphRun& run : layout.runs) {
        count += run.glyphs.size();
    }
    return count;
}

// Left and right ends of the glyphs' advances.
std::pair<double, double> horizontalExtent(const TextLayout& layout) {
    // Only the first run is measured; at() throws if the layout has no runs.
    const GlyphRun& run = layout.runs.at(0);
    cairo_matrix_t fontMatrix;
    cairo_matrix_init_scale(&fontMatrix, run.size, run.size);
    cairo_matrix_t identity;
    cairo_matrix_init_identity(&identity);
    CairoFontOptions options(cairo_font_options_create());
    // With metric hinting off the advance is not rounded, so right and centre alignment can be
    // compared within 1e-6.
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    CairoScaledFont font(
        cairo_scaled_font_create(run.font->face.get(), &fontMatrix, &identity, options.get()));
    const cairo_glyph_t& last = run.glyphs.back();
    cairo_text_extents_t extents;
    cairo_scaled_font_glyph_extents(font.get(), &last, 1, &extents);
    // The right end is the last glyph's origin plus its advance, not its ink, matching how
    // alignment places the line.
    return {run.glyphs.front().x, last.x + extents.x_advance};
}

// Box x -2 and width 138.7 with a 2-unit gutter each side leave text room from 0 to 134.7, centred
// on 67.35, as the tests below expect.
player::EditTextDef field(player::TextAlign align, bool wordWrap) {
    player::EditTextDef def;
    def.font = "Balloon XBd BT";
    def.size = 17;
    def.align = align;
    def.box = {-2, -2, 138.7, 47.25};
    def.leading = 2;
    def.multiline = true;
    def.wordWrap = wordWrap;
    return def;
}

std::vector<player::Paragraph> paragraphs(std::initializer_list<const char*> texts) {
    std::vector<player::Paragraph> out;
    for (const char* text : texts) {
        out.push_back({text, "", ""});
    }
    return out;
}

class TextFieldLayout : public ::testing::Test {
  protected:
    FontFaces fonts{{testing::balloonFont()}};
};

TEST_F(TextFieldLayout, OneLineAParagraphEachLineHeightAndLeadingBelowTheLast) {
    const TextLayout layout = layoutTextField(field(player::TextAlign::Left, false),
                                              paragraphs({"pase por meta ", "", "para"}), fonts);
    const std::vector<double> ys = baselines(layout);
    ASSERT_EQ(ys.size(), 2U);
    // The empty paragraph still takes its line.
    EXPECT_NEAR(ys[1] - ys[0], 2 * (17 * 1.2 + 2), 1e-9);
    // The first baseline sits below the box top by more than half the size and less than a line
    // height.
    EXPECT_GT(ys[0], 0.0 + 17 * 0.5);
    EXPECT_LT(ys[0], 0.0 + 17 * 1.2);
    EXPECT_DOUBLE_EQ(layout.runs.at(0).glyphs.front().x, 0.0);  // box x -2 plus the gutter
}

TEST_F(TextFieldLayout, WrapsAtSpacesOnlyWhenTheFieldWraps) {
    const auto text = paragraphs({"pase por meta para reiniciar"});
    EXPECT_EQ(baselines(layoutTextField(field(player::TextAlign::Center, false), text, fonts)).size(), 1U);
    const TextLayout wrapped = layoutTextField(field(player::TextAlign::Center, true), text, fonts);
    EXPECT_EQ(baselines(wrapped).size(), 2U);
    // The paragraph has 28 characters; dropping the one space at the break leaves 27 glyphs.
    EXPECT_EQ(glyphCount(wrapped),
              std::string("pase por meta para reiniciar").size() - 1);  // the break's space goes
    for (const cairo_glyph_t& glyph : wrapped.runs.at(0).glyphs) {
        EXPECT_GE(glyph.x, 0.0);
        EXPECT_LT(glyph.x, 134.7);
    }
}

TEST_F(TextFieldLayout, BreaksAWordWiderThanTheBox) {
    player::EditTextDef narrow = field(player::TextAlign::Left, true);
    narrow.box.width = 40;
    const TextLayout layout = layoutTextField(narrow, paragraphs({"reiniciarreiniciar"}), fonts);
    // Width 40 less both gutters leaves 36 units, so the 18 letters take at least three lines and
    // none is lost.
    EXPECT_GE(baselines(layout).size(), 3U);
    EXPECT_EQ(glyphCount(layout), 18U);
    // Even a box narrower than one character shows every character, one a line.
    narrow.box.width = 1;
    EXPECT_EQ(baselines(layoutTextField(narrow, paragraphs({"abc"}), fonts)).size(), 3U);
}

TEST_F(TextFieldLayout, AlignsWithinTheBoxInsideItsGutter) {
    const auto text = paragraphs({"tambelorina"});
    const auto [leftStart, leftEnd] =
        horizontalExtent(layoutTextField(field(player::TextAlign::Left, false), text, fonts));
    EXPECT_NEAR(leftStart, 0.0, 1e-9);
    const auto [rightStart, rightEnd] =
        horizontalExtent(layoutTextField(field(player::TextAlign::Right, false), text, fonts));
    EXPECT_NEAR(rightEnd, 134.7, 1e-6);
    const auto [centreStart, centreEnd] =
        horizontalExtent(layoutTextField(field(player::TextAlign::Center, false), text, fonts));
    EXPECT_NEAR((centreStart + centreEnd) / 2, 67.35, 1e-6);
    EXPECT_NEAR(leftEnd - leftStart, centreEnd - centreStart, 1e-6);
}

TEST_F(TextFieldLayout, DrawsOnlyTheFontsGlyphsAndSurvivesMalformedText) {
    FontFaces digits{{testing::balloonFont("0123456789")}};
    // The font holds only digits, so the letters and the space are skipped and just 1 and 2 are
    // drawn.
    EXPECT_EQ(
        glyphCount(layoutTextField(field(player::TextAlign::Left, false), paragraphs({"1a2 b"}), digits)),
        2U);
    // Bytes that are not valid UTF-8 surround the digits; layout skips them and still draws the 4
    // and the 5.
    EXPECT_EQ(glyphCount(layoutTextField(field(player::TextAlign::Left, false),
                                         paragraphs({"4\xff\xc3(5\xed\xa0\x80"}), digits)),
              2U);
    player::EditTextDef unknown = field(player::TextAlign::Left, false);
    unknown.font = "Unlisted";
    // A font name missing from the faces draws nothing rather than failing.
    EXPECT_EQ(glyphCount(layoutTextField(unknown, paragraphs({"12"}), digits)), 0U);
    player::EditTextDef huge = field(player::TextAlign::Left, false);
    // An absurd size likewise yields no glyphs instead of a crash.
    huge.size = 1e9;
    EXPECT_EQ(glyphCount(layoutTextField(huge, paragraphs({"12"}), digits)), 0U);
}

TEST(StaticTextLayout, PutsEachRunOnItsBaselineFromItsX) {
    const FontFaces fonts{{testing::balloonFont()}};
    player::StaticTextDef def;
    def.runs = {player::TextRun{"Balloon XBd BT", 14, {}, 19, 13, "Completa el circuito en "},
                player::TextRun{"Balloon XBd BT", 14, {}, 14, 32, "menos de 30 segundos. El "}};
    const TextLayout layout = layoutStaticText(def, fonts);
    ASSERT_EQ(layout.runs.size(), 2U);
    // Each run starts at its own x and sits on its own y, not flowed after the previous run.
    EXPECT_DOUBLE_EQ(layout.runs[0].glyphs.front().x, 19);
    EXPECT_DOUBLE_EQ(layout.runs[0].glyphs.front().y, 13);
    EXPECT_DOUBLE_EQ(layout.runs[1].glyphs.front().x, 14);
    EXPECT_DOUBLE_EQ(layout.runs[1].glyphs.back().y, 32);
    ASSERT_TRUE(layout.bounds.has_value());
    // Bounds reach above the first baseline by more than 8 units of ascent and below the last
    // baseline.
    EXPECT_LT(layout.bounds->y, 13 - 8);
    EXPECT_GT(layout.bounds->bottom(), 32);
}

// Painters on several threads share one set of faces, as the renderer's workers do:
// cairo shares scaled fonts among them, so every font the texts use stays held until
// the pins are trimmed, and none comes down to its last hold while threads draw.
TEST(TextPainter, DrawsFromManyThreadsOnSharedFacesHoldingEveryFontItUses) {
    player::MovieDef movie;
    const auto fonts = std::make_shared<const FontFaces>(std::vector{testing::balloonFont()});
    player::StaticTextDef def;
    def.runs = {player::TextRun{"Balloon XBd BT", 14, {}, 2, 20, "pase por meta"}};
    std::vector<std::thread> threads;
    // Scale 1.0 + 0.25 * ((i + t) % 5) runs through 1.0 to 2.0, offset by t, so all six threads
    // ask for the same scaled fonts at overlapping times.
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&movie, &fonts, &def, t] {
            // Each thread has its own painter and surface; only the movie and the faces are
            // shared.
            TextPainter painter(movie, *fonts);
            CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 120, 60));
            for (int i = 0; i < 150; ++i) {
                CairoContext cr(cairo_create(surface.get()));
                cairo_set_font_options(cr.get(), fonts->options());
                const double scale = 1.0 + 0.25 * ((i + t) % 5);
                const cairo_matrix_t matrix{scale, 0, 0, scale, 1, 2};
                painter.paintStaticText(cr.get(), def, matrix, 1.0, false);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }

    const Font* font = fonts->find("Balloon XBd BT");
    ASSERT_NE(font, nullptr);
    cairo_matrix_t fontMatrix;
    cairo_matrix_init_scale(&fontMatrix, 14, 14);
    // 1.5 is one of the scales the threads drew at, so this request should return the scaled font
    // they created and the pins hold.
    const cairo_matrix_t ctm{1.5, 0, 0, 1.5, 0, 0};
    CairoScaledFont asked(cairo_scaled_font_create(font->face.get(), &fontMatrix, &ctm, fonts->options()));
    // Ours, the pins' and whatever cairo keeps of its own.
    const unsigned held = cairo_scaled_font_get_reference_count(asked.get());
    // At least our reference and the pins' must be counted.
    EXPECT_GE(held, 2U);
    // Trimming to zero releases every pin, so the count falls by exactly the pins' one reference.
    fonts->pins().trim(0);
    EXPECT_EQ(cairo_scaled_font_get_reference_count(asked.get()), held - 1) << "the pins let go of it";
}

}  // namespace
}  // namespace render
