/*
 * Renders small stages through TestStage and checks single pixels of the resulting Image:
 * placement under scale and matrices, the background, clipping to the stage on a larger surface,
 * alpha and nested alpha, skipped objects, fill rules, strokes, gradients, bitmaps, masks,
 * buttons, text, fonts and refused scales. Each test adds definitions by character id, shows a
 * list of placements and calls start before it renders, changing placed objects through at()
 * between renders where it needs to. Untouched stage pixels are white, so many checks ask for
 * white or for one pure channel, and tolerances allow for anti-aliasing and smoothing.
 */
#include "render/stage_renderer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "player/simple_button.hpp"
#include "player/text_field.hpp"
#include "render/cairo_handles.hpp"
#include "test_stage.hpp"

namespace render {
namespace {

using testing::isWhite;
using testing::kBlack;
using testing::kBlue;
using testing::kRed;
using testing::kWhite;
using testing::pixelAt;
using testing::place;
using testing::TestStage;

// Character ids used by several tests; the rest are written as plain numbers.
constexpr int kSquare = 1;
constexpr int kBlackSquare = 2;

// Red square from (10, 20) to (30, 40) on a white stage.
struct ScaleCase {
    double scale;
};
class SquareAtScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(SquareAtScale, LandsOnTheScaledPixels) {
    const double scale = GetParam().scale;
    TestStage stage;
    stage.add(kSquare, testing::filledRectangle(10, 20, 20, 20, kRed));
    stage.show({place(1, kSquare)});
    stage.start();
    const Image image = stage.render(scale);
    ASSERT_EQ(image.width, static_cast<int>(std::lround(100 * scale)));
    ASSERT_EQ(image.height, static_cast<int>(std::lround(80 * scale)));
    const auto at = [&](double x, double y) {
        return pixelAt(image, static_cast<int>(x * scale), static_cast<int>(y * scale));
    };
    // The points lie a tenth of a unit inside or outside the square's edges, so each lands on a
    // pixel next to its border: at scale 3 the square covers pixels 30 to 89, 29.9 maps to 89 and
    // 30.1 to 90.
    for (const auto& [x, y] : {std::pair{10.0, 20.0}, {29.9, 39.9}, {20.0, 30.0}}) {
        const testing::Pixel inside = at(x, y);
        EXPECT_EQ(inside.r, 255) << x << "," << y;
        EXPECT_EQ(inside.g, 0) << x << "," << y;
        EXPECT_EQ(inside.a, 255);
    }
    for (const auto& [x, y] : {std::pair{9.9, 30.0}, {30.1, 30.0}, {20.0, 19.9}, {20.0, 40.1}, {0.0, 0.0}}) {
        EXPECT_TRUE(isWhite(at(x, y))) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, SquareAtScale,
                         ::testing::Values(ScaleCase{1.0}, ScaleCase{2.0}, ScaleCase{3.0}));

TEST(StageRenderer, PaintsTheBackgroundColourOverTheStageOnly) {
    TestStage stage;
    stage.movie().background = {0, 200, 0, 255};
    stage.add(kSquare, testing::filledRectangle(-50, -50, 300, 300, kRed));  // reaches far past the stage
    // An empty placement list leaves the red square defined but not drawn, so the middle shows the
    // green background.
    stage.show({});
    stage.start();
    const Image bare = stage.render();
    EXPECT_EQ(pixelAt(bare, 50, 40).g, 200);

    // Drawn with an offset onto a larger surface, nothing lands outside the stage.
    TestStage covered;
    covered.add(kSquare, testing::filledRectangle(-50, -50, 300, 300, kRed));
    covered.show({place(1, kSquare)});
    covered.start();
    // The 100 by 80 stage drawn at offset (20, 30) onto a 140 by 120 surface covers x 20 to 119
    // and y 30 to 109; although the square reaches past the stage on every side, pixels just
    // outside stay zero, transparent black.
    CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 140, 120));
    CairoContext cr(cairo_create(surface.get()));
    covered.renderer().draw(cr.get(), covered.player().stage(), 1.0, 20, 30);
    EXPECT_EQ(cairo_status(cr.get()), CAIRO_STATUS_SUCCESS);
    cairo_surface_flush(surface.get());
    const auto argbAt = [&](int x, int y) {
        const unsigned char* row =
            cairo_image_surface_get_data(surface.get()) + y * cairo_image_surface_get_stride(surface.get());
        return reinterpret_cast<const std::uint32_t*>(row)[x];
    };
    EXPECT_EQ(argbAt(20, 30), 0xFFFF0000U);
    EXPECT_EQ(argbAt(119, 109), 0xFFFF0000U);
    EXPECT_EQ(argbAt(19, 30), 0U);
    EXPECT_EQ(argbAt(20, 29), 0U);
    EXPECT_EQ(argbAt(120, 50), 0U);
    EXPECT_EQ(argbAt(50, 110), 0U);
}

TEST(StageRenderer, AlphaScalesTheColourAndNestedAlphasMultiply) {
    TestStage stage;
    stage.add(kBlackSquare, testing::filledRectangle(0, 0, 20, 20, kBlack));
    // A clip at alpha 0.5 holding the square at alpha 0.5, and a clip at alpha 0.5
    // holding two squares that overlap.
    player::ClipDef nested;
    // Clip 10 holds the square at alpha 0.5, and being placed at 0.5 too, shows it at a quarter.
    nested.frames = {player::FrameDef{{}, {place(1, kBlackSquare, {}, 0.5)}}};
    player::ClipDef overlapping;
    overlapping.frames = {player::FrameDef{
        {}, {place(1, kBlackSquare), place(2, kBlackSquare, player::Matrix::translation(10, 0))}}};
    stage.add(10, nested);
    stage.add(11, overlapping);
    stage.show({place(1, kBlackSquare, player::Matrix::translation(0, 0), 0.5),
                place(2, 10, player::Matrix::translation(30, 0), 0.5),
                place(3, 11, player::Matrix::translation(0, 40), 0.5)});
    stage.start();
    const Image image = stage.render();
    // Black at alpha a over white leaves 255 × (1 − a): 0.5 gives about 128 and 0.25 about 191.
    EXPECT_NEAR(pixelAt(image, 10, 10).r, 128, 1);  // half of white
    EXPECT_NEAR(pixelAt(image, 40, 10).r, 191, 1);  // a quarter of black
    // The clip's alpha goes into each child, as a colour transform does: where the two
    // squares overlap, each lets half through.
    EXPECT_NEAR(pixelAt(image, 5, 50).r, 128, 1);
    // Stage x 15 lies under both squares (x 0 to 20 and 10 to 30), each letting half through, 255
    // × 0.5 × 0.5 ≈ 64; the group drawn whole and faded afterwards would leave 128.
    EXPECT_NEAR(pixelAt(image, 15, 50).r, 64, 1);
    EXPECT_NEAR(pixelAt(image, 25, 50).r, 128, 1);
}

TEST(StageRenderer, SkipsInvisibleAndTransparentObjectsAndSquashedOnes) {
    TestStage stage;
    stage.add(kSquare, testing::filledRectangle(0, 0, 20, 20, kRed));
    // Depth 1 is hidden below with setVisible, depth 2 has alpha 0, depth 3's zero matrix folds
    // the square onto the point (60, 0), and depth 4 is a plain copy at (60, 40) that must still
    // be drawn.
    stage.show({place(1, kSquare), place(2, kSquare, player::Matrix::translation(30, 0), 0.0),
                place(3, kSquare, player::Matrix{0, 0, 0, 0, 60, 0}),
                place(4, kSquare, player::Matrix::translation(60, 40))});
    stage.start();
    stage.at(1).setVisible(false);
    const Image image = stage.render();
    EXPECT_TRUE(isWhite(pixelAt(image, 10, 10)));
    EXPECT_TRUE(isWhite(pixelAt(image, 40, 10)));
    // (60, 0) is where every point of the folded square would land.
    EXPECT_TRUE(isWhite(pixelAt(image, 60, 0)));
    // A squashed matrix leaves the context fit to draw what comes after.
    EXPECT_EQ(pixelAt(image, 70, 50).r, 255);
    EXPECT_EQ(pixelAt(image, 70, 50).g, 0);
}

TEST(StageRenderer, EvenOddRuleCutsAHole) {
    TestStage stage;
    player::ShapePath path;
    testing::addRectangle(path.segments, 10, 10, 60, 60);
    testing::addRectangle(path.segments, 30, 30, 20, 20);  // same direction: only even-odd makes it a hole
    path.fill = player::FillStyle{};
    path.fill->color = kBlack;
    stage.add(kSquare, player::ShapeDef{{path}});
    stage.show({place(1, kSquare)});
    stage.start();
    const Image image = stage.render(2.0);
    // At scale 2 these pixels are stage points 20, 40 and 55: the ring, the inner square, then the
    // ring again.
    EXPECT_EQ(pixelAt(image, 40, 40).r, 0);
    EXPECT_TRUE(isWhite(pixelAt(image, 80, 80)));
    EXPECT_EQ(pixelAt(image, 110, 110).r, 0);
}

TEST(StageRenderer, RotatedAndScaledMatrixMovesTheShape) {
    TestStage stage;
    stage.add(kSquare, testing::filledRectangle(0, 0, 10, 10, kRed));
    // Turned 90 degrees clockwise and doubled: (u, v) lands at (50 - 2v, 20 + 2u).
    stage.show({place(1, kSquare, player::Matrix{0, 2, -2, 0, 50, 20})});
    stage.start();
    // One stage rendered at two scales shows that the placement matrix and the render scale
    // compose.
    for (const double scale : {1.0, 2.0}) {
        const Image image = stage.render(scale);
        const auto at = [&](double x, double y) {
            return pixelAt(image, static_cast<int>(x * scale), static_cast<int>(y * scale));
        };
        // The square lands on x 30 to 50 and y 20 to 40; the points tried sit a unit inside two
        // corners and a unit outside each side.
        EXPECT_EQ(at(31, 21).r, 255);
        EXPECT_EQ(at(31, 21).g, 0);
        EXPECT_EQ(at(49, 39).g, 0);
        EXPECT_TRUE(isWhite(at(29, 30)));
        EXPECT_TRUE(isWhite(at(51, 30)));
        EXPECT_TRUE(isWhite(at(40, 41)));
        EXPECT_TRUE(isWhite(at(40, 19)));
    }
}

TEST(StageRenderer, StrokesScaleWithTheirObject) {
    TestStage stage;
    player::ShapePath line;
    line.segments = {testing::moveTo(10, 10), testing::lineTo(90, 10)};
    line.line = player::LineStyle{2.0, kBlue};
    stage.add(kSquare, player::ShapeDef{{line}});
    stage.show(
        {place(1, kSquare, player::Matrix{1, 0, 0, 3, 0, 10})});  // y tripled: the line runs at y 40, 6 thick
    stage.start();
    const Image image = stage.render();
    // Six thick around y 40, the stroke covers rows 37 to 42; rows 38 and 41 lie inside it, but a
    // stroke left 2 pixels thick would cover only rows 39 and 40.
    EXPECT_EQ(pixelAt(image, 50, 38).b, 255);
    EXPECT_EQ(pixelAt(image, 50, 38).r, 0);
    EXPECT_EQ(pixelAt(image, 50, 41).r, 0);
    EXPECT_TRUE(isWhite(pixelAt(image, 50, 35)));
    EXPECT_TRUE(isWhite(pixelAt(image, 50, 44)));
}

TEST(StageRenderer, LinearGradientRunsFromItsFirstStopToItsLast) {
    TestStage stage;
    player::ShapeDef shape = testing::filledRectangle(0, 0, 100, 80, kBlack);
    player::FillStyle& fill = *shape.paths.front().fill;
    fill.kind = player::FillStyle::Kind::LinearGradient;
    fill.from = {20, 0};
    fill.to = {80, 0};
    fill.stops = {{0.0, kBlack}, {1.0, kWhite}};
    stage.add(kSquare, shape);
    stage.show({place(1, kSquare)});
    stage.start();
    const Image image = stage.render();
    EXPECT_EQ(pixelAt(image, 5, 40).r, 0);  // padded before the start
    // Stage x 50 is halfway between the ends at 20 and 80, so the channel sits halfway from 0 to
    // 255.
    EXPECT_NEAR(pixelAt(image, 50, 40).r, 128, 3);
    EXPECT_EQ(pixelAt(image, 95, 40).r, 255);  // padded past the end
}

TEST(StageRenderer, DrawsBitmapsAndBitmapFills) {
    TestStage stage;
    // Two by two pixels: red, blue / black, half-transparent white (premultiplied).
    stage.add(5, player::BitmapDef{2, 2, {0xFFFF0000U, 0xFF0000FFU, 0xFF000000U, 0x80808080U}});
    player::ShapeDef filled = testing::filledRectangle(0, 0, 20, 20, kBlack);
    player::FillStyle& fill = *filled.paths.front().fill;
    fill.kind = player::FillStyle::Kind::Bitmap;
    fill.bitmap = 5;
    fill.bitmapMatrix = {10, 0, 0, 10, 0, 0};
    stage.add(kSquare, filled);
    stage.show({place(1, 5, player::Matrix{10, 0, 0, 10, 0, 0}),
                place(2, kSquare, player::Matrix::translation(50, 0))});
    stage.start();
    const Image image = stage.render();
    // The bitmap placed at a whole scale keeps its pixels sharp; the fill is smoothed, so
    // its samples sit near the source colours.
    for (const auto& [x, tolerance] : {std::pair{0, 0}, {50, 40}}) {
        EXPECT_NEAR(pixelAt(image, x + 5, 5).r, 255, tolerance) << x;
        EXPECT_NEAR(pixelAt(image, x + 5, 5).b, 0, tolerance) << x;
        EXPECT_NEAR(pixelAt(image, x + 15, 5).b, 255, tolerance) << x;
        EXPECT_NEAR(pixelAt(image, x + 15, 5).r, 0, tolerance) << x;
        EXPECT_NEAR(pixelAt(image, x + 5, 15).r, 0, tolerance) << x;
        EXPECT_NEAR(pixelAt(image, x + 15, 15).r, 255, tolerance + 1) << x;  // half white over white
    }
    // (25, 5) lies past the bitmap's 20 units and short of the filled square at 50.
    EXPECT_TRUE(isWhite(pixelAt(image, 25, 5)));
}

TEST(StageRenderer, ShrunkBitmapShowsTheMeanOfItsPixels) {
    TestStage stage;
    // A 64 x 64 checkerboard of single black and white pixels, drawn 8 x 8 pixels large:
    // each pixel on the stage stands for 64 of the bitmap's, half of them white.
    player::BitmapDef checkerboard{64, 64, {}};
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            checkerboard.premultipliedArgb.push_back((x + y) % 2 == 0 ? 0xFF000000U : 0xFFFFFFFFU);
        }
    }
    stage.add(5, checkerboard);
    // Scaled by an eighth, the 64 pixels span 8 units, x 10.3 to 18.3 and y 20.6 to 28.6, so stage
    // pixels do not line up with bitmap edges; the pixels checked, x 12 to 17 and y 22 to 27, lie
    // wholly inside, and picking a single source pixel would give 0 or 255, far outside 16 of 128.
    stage.show({place(1, 5, player::Matrix{0.125, 0, 0, 0.125, 10.3, 20.6})});
    stage.start();
    const Image image = stage.render();
    for (int y = 22; y < 28; ++y) {
        for (int x = 12; x < 18; ++x) {
            EXPECT_NEAR(pixelAt(image, x, y).r, 128, 16) << x << "," << y;
        }
    }
}

TEST(StageRenderer, RadialGradientRunsOutFromItsCentre) {
    TestStage stage;
    player::ShapeDef shape = testing::filledRectangle(0, 0, 100, 80, kBlack);
    player::FillStyle& fill = *shape.paths.front().fill;
    fill.kind = player::FillStyle::Kind::RadialGradient;
    // The gradient position is the distance from the centre over the radius: (65, 40) is 15 away,
    // giving 0.5, and (95, 75) is about 57 away, past 1, so it takes the last stop.
    fill.center = {50, 40};
    fill.radius = 30;
    fill.stops = {{0.0, kWhite}, {1.0, {0, 0, 0, 255}}};
    stage.add(kSquare, shape);
    stage.show({place(1, kSquare, {}, 0.5)});
    stage.start();
    const Image image = stage.render();
    EXPECT_NEAR(pixelAt(image, 50, 40).r, 255, 6);  // white at the centre, whatever the alpha
    EXPECT_NEAR(pixelAt(image, 65, 40).r, 191, 4);  // half way out: grey, half of it over white
    EXPECT_NEAR(pixelAt(image, 95, 75).r, 128, 1);  // past the radius: black at half alpha
}

// A red field under a mask that covers x 0 to 50: the single-shape mask clips to its
// path, the mask made of a clip with two shapes goes through its coverage.
struct MaskCase {
    const char* name;
    bool maskIsClip;
};
class Masks : public ::testing::TestWithParam<MaskCase> {};

TEST_P(Masks, ShowTheMaskedSiblingsOnlyInsideTheMaskAndFollowIt) {
    TestStage stage;
    stage.add(kSquare, testing::filledRectangle(0, 0, 100, 80, kRed));
    stage.add(2, testing::filledRectangle(0, 0, 50, 40, kBlue));
    stage.add(3, testing::filledRectangle(0, 40, 50, 40, kBlue));
    player::ClipDef maskClip;
    maskClip.frames = {player::FrameDef{{}, {place(1, 2), place(2, 3)}}};
    stage.add(4, maskClip);
    stage.add(6, testing::filledRectangle(0, 0, 100, 80, kBlack));
    const player::CharacterId mask = GetParam().maskIsClip ? 4 : 6;
    // The one-shape mask is the 100 by 80 rectangle halved in x, so both kinds cover x 0 to 50
    // over the whole height.
    const player::Matrix maskMatrix =
        GetParam().maskIsClip ? player::Matrix{} : player::Matrix{0.5, 0, 0, 1, 0, 0};
    // Depth 3 is under the mask's reach; depth 5 lies above it and shows everywhere.
    stage.show({place(2, mask, maskMatrix, 0.1, 4), place(3, kSquare),
                place(5, 2, player::Matrix::translation(90, 70))});
    stage.start();
    // The mask carries alpha 0.1 yet the red under it must come out at 255, so its alpha does not
    // weaken what it lets through; moving it 30 units right must move the window with it, leaving
    // red on x 30 to 80 and white on either side.
    for (const double shift : {0.0, 30.0}) {
        player::Matrix moved = maskMatrix;
        moved.tx = shift;
        stage.at(2).setMatrix(moved);
        const Image image = stage.render(2.0);
        const auto at = [&](int x, int y) { return pixelAt(image, x * 2, y * 2); };
        EXPECT_EQ(at(static_cast<int>(shift) + 1, 10).r, 255) << shift;
        // (48, 70) lies in the clip mask's lower shape, so both of the clip's children must count.
        EXPECT_EQ(at(static_cast<int>(shift) + 48, 70).r, 255) << shift;
        EXPECT_TRUE(isWhite(at(static_cast<int>(shift) + 52, 10))) << shift;
        if (shift > 0) {
            EXPECT_TRUE(isWhite(at(static_cast<int>(shift) - 2, 10))) << shift;
        }
        EXPECT_EQ(at(95, 75).b, 255) << shift;  // above the mask's reach
        EXPECT_EQ(at(95, 75).r, 0) << shift;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, Masks, ::testing::Values(MaskCase{"OneShape", false}, MaskCase{"Clip", true}),
                         [](const ::testing::TestParamInfo<MaskCase>& maskCase) {
                             return maskCase.param.name;
                         });

TEST(StageRenderer, SkewedBarMaskingTextShowsGlyphsOnlyUnderTheBar) {
    TestStage stage(200, 100);
    player::EditTextDef field;
    field.font = "Balloon XBd BT";
    field.size = 48;
    field.color = {0x33, 0x33, 0x33, 255};
    field.align = player::TextAlign::Center;
    field.box = {0, 0, 200, 70};
    field.initialText = {{"00000000", "", ""}};
    stage.add(7, field);
    // A bar 20 wide leaning right by one pixel across for every two down.
    player::ShapePath bar;
    bar.segments = {testing::moveTo(0, 0), testing::lineTo(20, 0), testing::lineTo(60, 80),
                    testing::lineTo(40, 80), testing::lineTo(0, 0)};
    bar.fill = player::FillStyle{};
    stage.add(8, player::ShapeDef{{bar}});
    // The bar at depth 1 has clip depth 2, so it masks the text field placed at depth 2.
    stage.show({place(1, 8, {}, std::nullopt, 2), place(2, 7)});
    stage.start();
    // Three positions sweep the bar across the row of zeros; each must leave over 100 inked
    // pixels, every one within a pixel of the bar.
    for (const double barX : {20.0, 70.0, 120.0}) {
        stage.at(1).setMatrix(player::Matrix::translation(barX, 0));
        const Image image = stage.render();
        int glyphPixels = 0;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                if (isWhite(pixelAt(image, x, y))) {
                    continue;
                }
                ++glyphPixels;
                // The bar's left edge at this row, with a pixel's slack for anti-aliasing.
                const double left = barX + (y + 0.5) / 2.0;
                // At barX 70, row 39 has its left edge at 89.75, so inked pixels there must lie
                // from x 88 to 110.
                EXPECT_GE(x + 1.0, left - 1.0) << barX << ": " << x << "," << y;
                EXPECT_LE(x, left + 20.0 + 1.0) << barX << ": " << x << "," << y;
            }
        }
        EXPECT_GT(glyphPixels, 100) << barX;
    }
}

TEST(StageRenderer, ButtonShowsTheLookOfItsState) {
    TestStage stage;
    stage.add(kSquare, testing::filledRectangle(0, 0, 20, 20, kRed));
    stage.add(2, testing::filledRectangle(0, 0, 20, 20, kBlue));
    player::ButtonDef button;
    // The up look is the red square in place and the down look the blue one moved by (1, 1); the
    // button first shows the red one.
    player::ButtonRecord upLook{kSquare, 1, {}, 1.0, true, false, false, true};
    player::ButtonRecord downLook{2, 1, player::Matrix::translation(1, 1), 1.0, false, true, true, false};
    button.records = {upLook, downLook};
    stage.add(3, button);
    stage.show({place(1, 3, player::Matrix::translation(40, 30))});
    stage.start();
    EXPECT_EQ(pixelAt(stage.render(), 45, 35).r, 255);
    // A reference dynamic_cast throws std::bad_cast if the placed object is not a SimpleButton.
    auto& shown = dynamic_cast<player::SimpleButton&>(stage.at(1));
    shown.setState(player::ButtonState::Down);
    const Image down = stage.render();
    EXPECT_EQ(pixelAt(down, 45, 35).b, 255);
    EXPECT_EQ(pixelAt(down, 45, 35).r, 0);
    EXPECT_TRUE(isWhite(pixelAt(down, 40, 30)));  // the down look sits a pixel lower and further right
}

// The counter display: a 48 px field in #333333 whose text is set by script, centred in
// its box (stage x 117.95 to 209.95, y 115.25 to 177.0).
TEST(StageRenderer, CounterTextShowsDarkAndCentredInsideItsBox) {
    TestStage stage(320, 480);
    player::EditTextDef counter;
    counter.font = "Balloon XBd BT";
    counter.size = 48;
    counter.color = {0x33, 0x33, 0x33, 255};
    counter.align = player::TextAlign::Center;
    counter.box = {-2, -2, 92, 61.75};
    counter.leading = 2;
    counter.initialText = {{}};
    stage.add(113, counter);
    stage.show({place(78, 113, player::Matrix::translation(119.95, 117.25))});
    stage.start();
    // Pixel (163, 146), near the middle of the box, stays white while the text is empty.
    EXPECT_EQ(pixelAt(stage.render(), 163, 146).r, 255);  // empty at first

    for (const std::string text : {"0", "30"}) {
        dynamic_cast<player::TextField&>(stage.at(78)).setText(text);
        const Image image = stage.render();
        int dark = 0;
        int darkest = 255;
        double sumX = 0;
        double sumY = 0;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const testing::Pixel p = pixelAt(image, x, y);
                if (isWhite(p)) {
                    continue;
                }
                // Every inked pixel, faint edges included, must fall within the box's whole
                // pixels.
                EXPECT_TRUE(x >= 117 && x <= 209 && y >= 115 && y <= 177) << text << ": " << x << "," << y;
                darkest = std::min(darkest, p.r);
                // Only pixels darker than half count towards the centroid, compared with the box
                // centre, (117.95 + 209.95) / 2 = 163.95 and (115.25 + 177.0) / 2 = 146.125.
                if (p.r < 0x80) {
                    ++dark;
                    sumX += x + 0.5;
                    sumY += y + 0.5;
                }
            }
        }
        ASSERT_GT(dark, 100) << text;
        // The darkest pixel must reach the field's own 0x33, within rounding.
        EXPECT_NEAR(darkest, 0x33, 2) << text;
        EXPECT_NEAR(sumX / dark, 163.95, 6.0) << text;
        EXPECT_NEAR(sumY / dark, 146.1, 10.0) << text;
    }
}

TEST(StageRenderer, StaticTextDrawsItsRunsOnTheirBaselines) {
    TestStage stage(200, 60);
    player::StaticTextDef text;
    text.bounds = {0, 0, 200, 60};
    // The second run's font is unlisted, so it must add no ink: every inked pixel must be the
    // first run's red and lie around its baseline at y 30, left of x 100.
    text.runs = {player::TextRun{"Balloon XBd BT", 20, {0x9C, 0x2D, 0x2B, 255}, 10, 30, "JUGAR"},
                 player::TextRun{"Unlisted Font", 20, kBlack, 10, 55, "nothing"}};
    stage.add(63, text);
    stage.show({place(1, 63)});
    stage.start();
    const Image image = stage.render();
    int inked = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const testing::Pixel p = pixelAt(image, x, y);
            if (isWhite(p)) {
                continue;
            }
            ++inked;
            EXPECT_GT(p.r, p.g) << x << "," << y;  // the run's red, never the unlisted font's black
            EXPECT_TRUE(y >= 10 && y <= 36 && x >= 9 && x < 100) << x << "," << y;
        }
    }
    EXPECT_GT(inked, 100);
}

TEST(StageRenderer, ThrowsNamingAFontWhoseStandInIsNotInstalled) {
    player::MovieDef movie;
    movie.fonts = {testing::balloonFont(), {"Bauhaus 93", "dinos", "No Such Family Anywhere", ""}};
    try {
        // Construction alone throws, before any stage exists.
        StageRenderer renderer(movie);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("Bauhaus 93"), std::string::npos) << error.what();
    }
    movie.fonts = {{"Balloon XBd BT", "", "Comic Neue", "Ultra Condensed"}};
    // A list holding only this one entry must fail as well.
    EXPECT_THROW(StageRenderer{movie}, std::runtime_error);
}

TEST(RenderStage, RefusesScalesThatGiveNoImage) {
    TestStage stage;
    stage.show({});
    stage.start();
    // Zero, negative, NaN and infinite scales give no size, 0.001 shrinks the stage to 0.1 by
    // 0.08, which rounds to nothing, and 1000 is refused too.
    for (const double scale : {0.0, -1.0, std::nan(""), HUGE_VAL, 0.001, 1000.0}) {
        EXPECT_THROW(stage.render(scale), std::invalid_argument) << scale;
    }
    const Image odd = stage.render(0.333);
    // 100 × 0.333 = 33.3 rounds down to 33 and 80 × 0.333 = 26.64 rounds up to 27, each side
    // rounded on its own.
    EXPECT_EQ(odd.width, 33);
    EXPECT_EQ(odd.height, 27);
}

}  // namespace
}  // namespace render
