/*
 * Tests that a GradientFiller, which fills the current path from a precomputed gradient table,
 * draws the same pixels as cairo's own gradient pattern for the same FillStyle. Each test builds
 * two equal surfaces, sets the same matrix and path on both, fills one with cairoGradient and the
 * other with the filler, and compares every channel of every pixel against kTolerance. The cases
 * cover linear and radial gradients, turned, scaled and skewed matrices, faded fills, groups,
 * offset clips and fills spanning many strips. Other tests check the cases the filler declines and
 * when a table is usable or opaque.
 */
#include "render/gradient_fill.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "render/cairo_handles.hpp"

namespace render {
namespace {

using player::FillStyle;
using player::GradientStop;

// Default surface size; the shape under kPlain reaches past its right and lower sides.
constexpr int kWidth = 150;
constexpr int kHeight = 110;
// The most a channel of the table's fill may differ from cairo's: rounding alone gives
// 1; the pictures may differ by 3 at most, and a fill sampled half a pixel off already
// shows 4 to 5 in these cases.
constexpr int kTolerance = 2;

// Builds a linear gradient fill running from `from` to `to` in the shape's space.
FillStyle linear(player::Point from, player::Point to, std::vector<GradientStop> stops) {
    FillStyle fill;
    fill.kind = FillStyle::Kind::LinearGradient;
    fill.from = from;
    fill.to = to;
    fill.stops = std::move(stops);
    return fill;
}

// Builds a radial gradient fill centred on `center`; a radius of 0 or 0.5 is one of the cases the
// filler must decline.
FillStyle radial(player::Point center, double radius, std::vector<GradientStop> stops) {
    FillStyle fill;
    fill.kind = FillStyle::Kind::RadialGradient;
    fill.center = center;
    fill.radius = radius;
    fill.stops = std::move(stops);
    return fill;
}

// Stops of the kinds the movie's gradients have: two opaque colours, three with a
// middle stop, glows fading to transparent, stops inside the ends (padded beyond).
const std::vector<GradientStop> kSky = {{0.0, {0x5B, 0xB8, 0xEA, 255}}, {1.0, {0xD4, 0xF0, 0xFD, 255}}};
const std::vector<GradientStop> kBackdrop = {{0.0, {255, 255, 255, 255}},
                                             {0.3, {0xF3, 0xFA, 0xFE, 255}},
                                             {0.75, {0xCB, 0xE7, 0xF7, 255}},
                                             {1.0, {0xA9, 0xD6, 0xF0, 255}}};
const std::vector<GradientStop> kGlow = {
    {0.0, {255, 255, 255, 0xF0}}, {0.45, {255, 0xF7, 0xCF, 0xA0}}, {1.0, {255, 0xF7, 0xCF, 0x00}}};
const std::vector<GradientStop> kPadded = {{0.2, {0xC4, 0x48, 0x0A, 255}}, {0.8, {0x10, 0x8A, 0xEA, 255}}};
// Stops listed out of offset order (1.0, 0.0, 0.5), the middle one half transparent, so both fills
// must put them in the same order.
const std::vector<GradientStop> kOutOfOrder = {
    {1.0, {0x9E, 0x1A, 0x14, 255}}, {0.0, {0x22, 0x28, 0x6E, 255}}, {0.5, {0xFF, 0xE0, 0x66, 0x80}}};

// Maps a shape point by scaling it first, then shearing (x += skew * y), then rotating, then
// translating, because each cairo call here applies before what m already holds. For example,
// turned(0, 1, 1, 0, 60, 50) moves (0, 0) to (60, 50).
cairo_matrix_t turned(double degrees, double scaleX, double scaleY, double skew, double tx, double ty) {
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, tx, ty);
    cairo_matrix_rotate(&m, degrees * std::numbers::pi / 180.0);
    cairo_matrix_t shear = {1.0, 0.0, skew, 1.0, 0.0, 0.0};
    // cairo_matrix_multiply(result, a, b) applies a before b, so the shear comes before the
    // rotation and translation already in m.
    cairo_matrix_multiply(&m, &shear, &m);
    cairo_matrix_scale(&m, scaleX, scaleY);
    return m;
}

// A path with curves, reaching past the surface on one side, in the shape's space.
void addBlob(cairo_t* cr) {
    cairo_move_to(cr, -40, -30);
    cairo_curve_to(cr, 0, -60, 50, -35, 60, 0);
    cairo_line_to(cr, 90, 35);
    cairo_curve_to(cr, 20, 60, -30, 40, -45, 10);
    cairo_close_path(cr);
}

struct Surface {
    int width;
    int height;
    CairoSurface surface;
    CairoContext cr;

    // width and height are declared before surface, so they are set before the image surface is
    // created from them; cr is declared after surface and so is made from the created surface.
    // Reordering the fields would break this.
    explicit Surface(bool opaque, int surfaceWidth = kWidth, int surfaceHeight = kHeight)
        : width(surfaceWidth),
          height(surfaceHeight),
          surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
          cr(cairo_create(surface.get())) {
        // Without the opaque paint the surface stays fully transparent, which lets compare also
        // check the alpha a fill leaves.
        if (opaque) {
            cairo_set_source_rgb(cr.get(), 0.3, 0.9, 0.2);
            cairo_paint(cr.get());
        }
    }

    // Returns the raw ARGB32 word (premultiplied, native byte order) at (x, y); there is no bounds
    // check.
    std::uint32_t at(int x, int y) {
        // cairo requires a flush before reading the image data directly, or pending drawing may
        // not show.
        cairo_surface_flush(surface.get());
        const unsigned char* data = cairo_image_surface_get_data(surface.get());
        std::uint32_t pixel = 0;
        // Rows are stride bytes apart, which can exceed width * 4.
        std::memcpy(&pixel, data + y * cairo_image_surface_get_stride(surface.get()) + x * 4, 4);
        return pixel;
    }
};

struct Difference {
    int most = 0;
    std::string where;
};

// Loops over expected's size, so both surfaces must be the same size. `where` keeps the first
// pixel, in row-major order, that reaches the largest difference, because only a strictly larger
// difference replaces it.
Difference compare(Surface& expected, Surface& actual) {
    Difference difference;
    for (int y = 0; y < expected.height; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            const std::uint32_t e = expected.at(x, y);
            const std::uint32_t a = actual.at(x, y);
            // Covers all four bytes, so alpha differences count as much as colour ones.
            for (unsigned shift = 0; shift < 32; shift += 8) {
                const int d =
                    std::abs(static_cast<int>((e >> shift) & 0xFFU) - static_cast<int>((a >> shift) & 0xFFU));
                if (d > difference.most) {
                    difference.most = d;
                    difference.where = std::to_string(x) + "," + std::to_string(y);
                }
            }
        }
    }
    return difference;
}

// cairo's own fill of the path, with the stops faded by `alpha`.
void fillByCairo(cairo_t* cr, const FillStyle& fill, double alpha) {
    const CairoPattern pattern = cairoGradient(fill, alpha);
    // ASSERT_TRUE returns from this void helper on failure, so nothing is filled then.
    ASSERT_TRUE(pattern);
    cairo_set_source(cr, pattern.get());
    // The path is preserved, so the cairo side keeps its path just as the filler must.
    cairo_fill_preserve(cr);
}

struct GradientCase {
    const char* name;
    FillStyle fill;
    cairo_matrix_t matrix;
    double alpha;
    bool opaqueBackground;

    // Lets gtest print a case by its name instead of dumping its bytes.
    friend void PrintTo(const GradientCase& c, std::ostream* out) { *out << c.name; }
};

class FilledFromTable : public ::testing::TestWithParam<GradientCase> {};

TEST_P(FilledFromTable, MatchesCairosFillPixelByPixel) {
    const GradientCase& c = GetParam();
    Surface byCairo(c.opaqueBackground);
    Surface byTable(c.opaqueBackground);
    GradientFiller filler;
    // Both surfaces get the identical matrix and path before either one is filled.
    for (Surface* s : {&byCairo, &byTable}) {
        cairo_set_matrix(s->cr.get(), &c.matrix);
        addBlob(s->cr.get());
    }
    fillByCairo(byCairo.cr.get(), c.fill, c.alpha);
    // The table is built at full opacity and the fade is passed separately as alpha, as in
    // fillByCairo.
    ASSERT_TRUE(filler.fill(byTable.cr.get(), c.fill, gradientTable(c.fill.stops, 1.0), c.alpha));

    const Difference difference = compare(byCairo, byTable);
    EXPECT_LE(difference.most, kTolerance) << "at " << difference.where;
    // The path is kept and the matrix left as it was, so a stroke can follow.
    cairo_matrix_t after;
    cairo_get_matrix(byTable.cr.get(), &after);
    // The matrices are compared bit for bit, so even a rounding change from restoring it would
    // fail.
    EXPECT_EQ(std::memcmp(&after, &c.matrix, sizeof after), 0);
    // A current point remains only if the filler did not clear the path.
    EXPECT_TRUE(cairo_has_current_point(byTable.cr.get()));
}

const cairo_matrix_t kPlain = turned(0, 1, 1, 0, 60, 50);

// The last argument names each instance after its case, so case names must stay valid gtest names
// (letters, digits, underscores).
INSTANTIATE_TEST_SUITE_P(
    Gradients, FilledFromTable,
    ::testing::Values(GradientCase{"LinearAcross", linear({-40, 0}, {60, 0}, kSky), kPlain, 1.0, true},
                      GradientCase{"LinearSlantedTurnedAndScaled", linear({-30, -20}, {40, 30}, kBackdrop),
                                   turned(30, 1.3, 0.8, 0, 70, 55), 1.0, true},
                      GradientCase{"LinearDownTurned", linear({0, -30}, {0, 30}, kPadded),
                                   turned(-15, 1.1, 1.4, 0.6, 60, 50), 1.0, false},
                      GradientCase{"LinearGlowFading", linear({0, -40}, {10, 40}, kGlow),
                                   turned(200, 1, 1, 0, 75, 50), 0.4, true},
                      GradientCase{"RadialPlain", radial({0, 0}, 50, kBackdrop), kPlain, 1.0, true},
                      GradientCase{"RadialOffCentreTurned", radial({10, -5}, 35, kGlow),
                                   turned(40, 1.5, 0.7, 0, 65, 55), 1.0, false},
                      GradientCase{"RadialSkewedFading", radial({-5, 5}, 30, kPadded),
                                   turned(-70, 0.9, 1.2, -0.5, 70, 50), 0.55, true},
                      GradientCase{"RadialGlowFadingUpsideDown", radial({0, 8}, 55, kGlow),
                                   turned(200, 1, 1, 0, 75, 50), 0.4, true},
                      GradientCase{"RadialStopsOutOfOrder", radial({0, 0}, 45, kOutOfOrder),
                                   turned(10, 1.2, 1.2, 0, 70, 55), 1.0, false},
                      GradientCase{"RadialOneStop", radial({0, 0}, 20, {{0.4, {10, 200, 30, 0x90}}}), kPlain,
                                   1.0, true},
                      GradientCase{"RadialLargeAtScaleFour", radial({0, 0}, 120, kBackdrop),
                                   turned(0, 4, 4, 0, 20, 10), 1.0, true}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(GradientFiller, MatchesCairoInsideAGroupUnderAnOffsetClip) {
    const FillStyle fill = radial({5, 0}, 40, kBackdrop);
    Surface byCairo(true);
    Surface byTable(true);
    GradientFiller filler;
    for (Surface* s : {&byCairo, &byTable}) {
        cairo_t* cr = s->cr.get();
        cairo_rectangle(cr, 17, 9, 101, 77);  // the group's surface starts at (17, 9)
        cairo_clip(cr);
        // With the clip set, the group's surface covers only the clip's extents, so its device
        // origin is offset from the target's.
        cairo_push_group(cr);
        const cairo_matrix_t m = turned(25, 1.2, 1, 0, 70, 50);
        cairo_set_matrix(cr, &m);
        addBlob(cr);
        if (s == &byCairo) {
            fillByCairo(cr, fill, 1.0);
        } else {
            ASSERT_TRUE(filler.fill(cr, fill, gradientTable(fill.stops, 1.0)));
        }
        // The group is composited at 0.8 under an identity matrix, so any difference inside the
        // group shows, scaled, on the target.
        cairo_pop_group_to_source(cr);
        cairo_identity_matrix(cr);
        cairo_paint_with_alpha(cr, 0.8);
    }
    const Difference difference = compare(byCairo, byTable);
    EXPECT_LE(difference.most, kTolerance) << "at " << difference.where;
}

// A fill larger than the filler's strip of rows (the intro's background at scale 3 is
// ten strips), under a clip off the pixel grid: the strips must meet without a seam, the
// clip's sides must cut the fill as they cut cairo's, and the path must be kept whole
// for the stroke that follows.
TEST(GradientFiller, MatchesCairoOverManyStripsUnderAnOffsetClipAndKeepsThePath) {
    struct LargeCase {
        const char* name;
        FillStyle fill;
        double alpha;
        bool opaqueBackground;
    };
    const LargeCase cases[] = {
        {"radial", radial({0, 0}, 50, kBackdrop), 1.0, true},
        {"radial fading", radial({10, -5}, 35, kGlow), 0.6, false},
        {"linear slanted", linear({-30, -20}, {40, 30}, kSky), 1.0, true},
    };
    constexpr int kLargeWidth = 700;
    constexpr int kLargeHeight = 520;
    // At scales 6 and 5 the blob spans hundreds of pixels, enough for many strips on the 700 by
    // 520 surface.
    const cairo_matrix_t m = turned(20, 6, 5, 0, 330, 250);
    for (const LargeCase& c : cases) {
        Surface byCairo(c.opaqueBackground, kLargeWidth, kLargeHeight);
        Surface byTable(c.opaqueBackground, kLargeWidth, kLargeHeight);
        GradientFiller filler;
        for (Surface* s : {&byCairo, &byTable}) {
            cairo_t* cr = s->cr.get();
            // Clip sides at fractional coordinates cut pixels partially, so partial coverage at
            // the clip edge is compared too.
            cairo_rectangle(cr, 33.5, 20.25, 600.3, 470.6);
            cairo_clip(cr);
            cairo_set_matrix(cr, &m);
            addBlob(cr);
            if (s == &byCairo) {
                fillByCairo(cr, c.fill, c.alpha);
            } else {
                ASSERT_TRUE(filler.fill(cr, c.fill, gradientTable(c.fill.stops, 1.0), c.alpha)) << c.name;
            }
            // Stroking after the fill draws the outline only if the filler left the whole path in
            // place.
            cairo_set_source_rgb(cr, 0.1, 0.1, 0.4);
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
        }
        const Difference difference = compare(byCairo, byTable);
        EXPECT_LE(difference.most, kTolerance) << c.name << " at " << difference.where;
    }
}

TEST(GradientFiller, OneFillerFadesAndDoesNotFadeInTurn) {
    const FillStyle fill = radial({0, 0}, 45, kBackdrop);
    // A single full-opacity table is reused for every alpha.
    const GradientTable fullOpacity = gradientTable(fill.stops, 1.0);
    GradientFiller filler;
    // Full alpha comes between two faded fills, so state left over from one fill would show in the
    // next.
    for (const double alpha : {0.3, 1.0, 0.7}) {
        Surface byCairo(false);
        Surface byTable(false);
        for (Surface* s : {&byCairo, &byTable}) {
            cairo_set_matrix(s->cr.get(), &kPlain);
            addBlob(s->cr.get());
        }
        fillByCairo(byCairo.cr.get(), fill, alpha);
        ASSERT_TRUE(filler.fill(byTable.cr.get(), fill, fullOpacity, alpha));
        const Difference difference = compare(byCairo, byTable);
        EXPECT_LE(difference.most, kTolerance) << "alpha " << alpha << " at " << difference.where;
    }
}

TEST(GradientFiller, LeavesToCairoWhatItCannotDrawAlike) {
    GradientFiller filler;
    // Adds the blob path and returns true when the filler refuses to fill.
    const auto declines = [&](cairo_t* cr, const FillStyle& fill) {
        addBlob(cr);
        return !filler.fill(cr, fill, gradientTable(fill.stops, 1.0));
    };
    {
        Surface s(false);
        // A half-pixel device offset would put the filler's samples off cairo's pixel grid.
        cairo_surface_set_device_offset(s.surface.get(), 0.5, 0);
        EXPECT_TRUE(declines(s.cr.get(), radial({0, 0}, 40, kSky))) << "a fractional device offset";
    }
    {
        Surface s(false);
        cairo_surface_set_device_scale(s.surface.get(), 2, 2);
        EXPECT_TRUE(declines(s.cr.get(), radial({0, 0}, 40, kSky))) << "a device scale";
    }
    // Two stops at 0.5 make a sudden jump from red to blue.
    const std::vector<GradientStop> hardEdge = {
        {0.0, {255, 0, 0, 255}}, {0.5, {255, 0, 0, 255}}, {0.5, {0, 0, 255, 255}}, {1.0, {0, 0, 255, 255}}};
    // A linear gradient straight down is one colour a row, which cairo fills the faster;
    // a hard edge would show the table's steps; the others are too small to sample.
    for (const FillStyle& fill : {linear({3, -40}, {3, 40}, kSky), radial({0, 0}, 40, hardEdge),
                                  radial({0, 0}, 0, kSky), radial({0, 0}, 0.5, kSky)}) {
        Surface s(false);
        cairo_translate(s.cr.get(), 60, 50);
        EXPECT_TRUE(declines(s.cr.get(), fill));
        // These cases also check that a declining filler draws nothing, by reading the pixel at
        // the shape's origin; the device-offset and device-scale cases do not.
        EXPECT_EQ(s.at(60, 50), 0U) << "nothing drawn";
    }
}

TEST(GradientTable, IsUsableOnlyWhereNeighbouringEntriesStayCloseAndOpaqueOnlyWhereAllAre) {
    EXPECT_TRUE(gradientTable(kBackdrop, 1.0).usable);
    EXPECT_TRUE(gradientTable(kGlow, 0.3).usable);
    // No stops give an unusable table.
    EXPECT_FALSE(gradientTable({}, 1.0).usable);
    EXPECT_TRUE(gradientTable(kBackdrop, 1.0).opaque);
    // Any fade below 1.0 makes even all-opaque stops non-opaque.
    EXPECT_FALSE(gradientTable(kBackdrop, 0.99).opaque);
    EXPECT_FALSE(gradientTable(kGlow, 1.0).opaque);
    // Black to white within 0.005 of the range puts neighbouring entries too far apart, so the
    // table is unusable.
    EXPECT_FALSE(gradientTable({{0.5, {0, 0, 0, 255}}, {0.505, {255, 255, 255, 255}}}, 1.0).usable);
}

}  // namespace
}  // namespace render
