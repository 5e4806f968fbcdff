// Blending rows of premultiplied pixels: a colour through a coverage row must give
// cairo's own pixels, a picture faded by an alpha must stay within rounding of the exact
// result and of cairo's, and the eight-at-a-time body of a row must agree with its one-at-a-time tail.

#include "render/pixel_blend.hpp"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "render/cairo_handles.hpp"

namespace render {
namespace {

std::uint32_t channel(std::uint32_t pixel, int shift) {
    return (pixel >> shift) & 0xffU;
}

// A valid premultiplied pixel: no colour channel above its alpha. One in four is
// transparent and one in four opaque, so that rows hold runs cairo treats apart.
std::uint32_t below(std::minstd_rand& random, std::uint32_t n) {
    return static_cast<std::uint32_t>(random() % n);
}

std::uint32_t randomPixel(std::minstd_rand& random) {
    const std::uint32_t kind = below(random, 4);
    if (kind == 0) {
        return 0;
    }
    const std::uint32_t alpha = kind == 1 ? 255 : below(random, 256);
    std::uint32_t pixel = alpha << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        pixel |= (below(random, alpha + 1)) << shift;
    }
    return pixel;
}

std::vector<std::uint32_t> randomRow(std::minstd_rand& random, int width) {
    std::vector<std::uint32_t> row(static_cast<std::size_t>(width));
    for (std::uint32_t& pixel : row) {
        pixel = randomPixel(random);
    }
    return row;
}

// Coverage as edges give it: runs of none and of whole among partial values.
std::vector<std::uint8_t> randomCoverage(std::minstd_rand& random, int width) {
    std::vector<std::uint8_t> coverage(static_cast<std::size_t>(width));
    for (std::uint8_t& value : coverage) {
        const std::uint32_t kind = below(random, 4);
        value = static_cast<std::uint8_t>(kind == 0 ? 0 : (kind == 1 ? 255 : below(random, 256)));
    }
    return coverage;
}

// `row` with cairo_mask_surface of the colour through `coverage` painted over it.
std::vector<std::uint32_t> cairoMasked(const std::vector<std::uint32_t>& row,
                                       const std::vector<std::uint8_t>& coverage, const double (&rgba)[4]) {
    const int width = static_cast<int>(row.size());
    const CairoSurface target(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, 1));
    const CairoSurface mask(cairo_image_surface_create(CAIRO_FORMAT_A8, width, 1));
    cairo_surface_flush(target.get());
    cairo_surface_flush(mask.get());
    std::memcpy(cairo_image_surface_get_data(target.get()), row.data(), row.size() * sizeof(std::uint32_t));
    std::memcpy(cairo_image_surface_get_data(mask.get()), coverage.data(), coverage.size());
    cairo_surface_mark_dirty(target.get());
    cairo_surface_mark_dirty(mask.get());
    {
        const CairoContext cr(cairo_create(target.get()));
        cairo_set_source_rgba(cr.get(), rgba[0], rgba[1], rgba[2], rgba[3]);
        cairo_mask_surface(cr.get(), mask.get(), 0, 0);
    }
    cairo_surface_flush(target.get());
    const auto* data = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(target.get()));
    return {data, data + width};
}

std::uint32_t premultiplied(const double (&rgba)[4]) {
    const double a = rgba[3];
    return static_cast<std::uint32_t>(cairoByte(a)) << 24 |
           static_cast<std::uint32_t>(cairoByte(rgba[0] * a)) << 16 |
           static_cast<std::uint32_t>(cairoByte(rgba[1] * a)) << 8 | cairoByte(rgba[2] * a);
}

// Widths below, at and between multiples of eight: rows of tail alone, of body alone
// and of both.
constexpr int kWidths[] = {1, 7, 8, 9, 16, 31, 64, 203};

TEST(PixelBlend, AColourThroughCoverageIsThePixelCairoMasksIt) {
    const struct {
        const char* what;
        double rgba[4];
    } colours[] = {
        {"opaque", {0.9, 0.35, 0.1, 1.0}},       {"opaque white", {1.0, 1.0, 1.0, 1.0}},
        {"translucent", {0.2, 0.6, 0.85, 0.55}}, {"faint", {1.0, 0.0, 0.5, 0.02}},
        {"transparent", {0.3, 0.3, 0.3, 0.0}},
    };
    std::minstd_rand random(7);
    for (const auto& c : colours) {
        for (const int width : kWidths) {
            for (int trial = 0; trial < 8; ++trial) {
                const std::vector<std::uint32_t> row = randomRow(random, width);
                const std::vector<std::uint8_t> coverage = randomCoverage(random, width);
                const std::vector<std::uint32_t> expected = cairoMasked(row, coverage, c.rgba);
                std::vector<std::uint32_t> blended = row;
                blendColourThroughCoverage(blended.data(), coverage.data(), width, premultiplied(c.rgba));
                for (int x = 0; x < width; ++x) {
                    ASSERT_EQ(blended[static_cast<std::size_t>(x)], expected[static_cast<std::size_t>(x)])
                        << c.what << ", width " << width << ", pixel " << x << " of coverage "
                        << int{coverage[static_cast<std::size_t>(x)]} << " over " << std::hex
                        << row[static_cast<std::size_t>(x)];
                }
            }
        }
    }
}

// The exact OVER of src × alpha, one channel, in 255ths.
double exactFaded(std::uint32_t src, std::uint32_t dst, int shift, double alpha) {
    const double sourceAlpha = channel(src, 24) * alpha / 255.0;
    return channel(src, shift) * alpha + channel(dst, shift) * (1.0 - sourceAlpha);
}

// `dst` with cairo_paint_with_alpha of `src` over it.
std::vector<std::uint32_t> cairoFaded(const std::vector<std::uint32_t>& dst,
                                      const std::vector<std::uint32_t>& src, double alpha) {
    const int width = static_cast<int>(dst.size());
    const CairoSurface target(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, 1));
    const CairoSurface source(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, 1));
    cairo_surface_flush(target.get());
    cairo_surface_flush(source.get());
    std::memcpy(cairo_image_surface_get_data(target.get()), dst.data(), dst.size() * sizeof(std::uint32_t));
    std::memcpy(cairo_image_surface_get_data(source.get()), src.data(), src.size() * sizeof(std::uint32_t));
    cairo_surface_mark_dirty(target.get());
    cairo_surface_mark_dirty(source.get());
    {
        const CairoContext cr(cairo_create(target.get()));
        cairo_set_source_surface(cr.get(), source.get(), 0, 0);
        cairo_paint_with_alpha(cr.get(), alpha);
    }
    cairo_surface_flush(target.get());
    const auto* data = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(target.get()));
    return {data, data + width};
}

// The faded source channel rounds once (half a 255th at most), the share of the target
// it leaves moves with its rounded alpha (half a 255th of the target at most), and the
// OVER rounds once more: a 255th and a half from the exact result. cairo's own painting
// with an alpha rounds as much, and the two stay within a 255th of each other, which is
// what lets a picture faded here stand in for a part drawn faded.
TEST(PixelBlend, APictureFadedByAnAlphaStaysWithinRoundingOfTheExactResultAndOfCairo) {
    const double alphas[] = {0.0, 1.0 / 255.0, 0.1, 1.0 / 3.0, 0.5, 0.636, 0.77, 254.5 / 255.0, 1.0};
    std::minstd_rand random(11);
    for (const double alpha : alphas) {
        for (const int width : kWidths) {
            for (int trial = 0; trial < 8; ++trial) {
                const std::vector<std::uint32_t> src = randomRow(random, width);
                const std::vector<std::uint32_t> dst = randomRow(random, width);
                const std::vector<std::uint32_t> byCairo = cairoFaded(dst, src, alpha);
                std::vector<std::uint32_t> blended = dst;
                blendWithAlpha(blended.data(), src.data(), width, alpha);
                for (std::size_t x = 0; x < blended.size(); ++x) {
                    for (int shift = 0; shift < 32; shift += 8) {
                        const auto got = static_cast<int>(channel(blended[x], shift));
                        ASSERT_LE(std::abs(got - exactFaded(src[x], dst[x], shift, alpha)), 1.5)
                            << "alpha " << alpha << ", width " << width << ", pixel " << x << ", shift "
                            << shift << ": " << std::hex << src[x] << " over " << dst[x];
                        ASSERT_LE(std::abs(got - static_cast<int>(channel(byCairo[x], shift))), 1)
                            << "alpha " << alpha << ", width " << width << ", pixel " << x << ", shift "
                            << shift << ": " << std::hex << src[x] << " over " << dst[x];
                    }
                }
            }
        }
    }
}

// Each pixel blended on its own (the tail alone) and blended within rows that start at
// every offset (so that it falls in the body and in the tail) must come out the same.
TEST(PixelBlend, EveryPositionOfARowBlendsAlike) {
    constexpr int kWidth = 45;
    // An alpha of a half makes every odd channel's product fall halfway between two
    // values, where the two ways of rounding it could part; an opaque colour takes a
    // path of its own where the coverage is whole.
    const struct {
        double alpha;
        double rgba[4];
    } settings[] = {{0.5, {0.25, 0.8, 0.4, 0.7}}, {0.61, {0.9, 0.1, 0.3, 1.0}}, {1.0, {0.5, 0.5, 1.0, 0.5}}};
    std::minstd_rand random(13);
    for (const auto& setting : settings) {
        SCOPED_TRACE(setting.alpha);
        const std::vector<std::uint32_t> src = randomRow(random, kWidth);
        const std::vector<std::uint32_t> dst = randomRow(random, kWidth);
        const std::vector<std::uint8_t> coverage = randomCoverage(random, kWidth);
        const std::uint32_t colour = premultiplied(setting.rgba);
        std::vector<std::uint32_t> fadedAlone = dst;
        std::vector<std::uint32_t> maskedAlone = dst;
        for (std::size_t x = 0; x < kWidth; ++x) {
            blendWithAlpha(&fadedAlone[x], &src[x], 1, setting.alpha);
            blendColourThroughCoverage(&maskedAlone[x], &coverage[x], 1, colour);
        }
        for (int start = 0; start < 9; ++start) {
            std::vector<std::uint32_t> faded = dst;
            std::vector<std::uint32_t> masked = dst;
            blendWithAlpha(faded.data() + start, src.data() + start, kWidth - start, setting.alpha);
            blendColourThroughCoverage(masked.data() + start, coverage.data() + start, kWidth - start,
                                       colour);
            for (int x = start; x < kWidth; ++x) {
                const auto i = static_cast<std::size_t>(x);
                EXPECT_EQ(faded[i], fadedAlone[i]) << "faded, row from " << start << ", pixel " << x;
                EXPECT_EQ(masked[i], maskedAlone[i]) << "masked, row from " << start << ", pixel " << x;
            }
        }
    }
}

// Pixels under a transparent source, or under any source faded to nothing, are left as
// they were, whatever they hold, also where the rest of their eight are painted.
TEST(PixelBlend, LeavesPixelsUnderNothingUntouched) {
    constexpr int kWidth = 37;
    std::minstd_rand random(17);
    std::vector<std::uint32_t> dst(kWidth);
    for (std::uint32_t& pixel : dst) {
        pixel = static_cast<std::uint32_t>(random());  // not even premultiplied
    }
    std::vector<std::uint32_t> src = randomRow(random, kWidth);
    std::vector<std::uint8_t> coverage = randomCoverage(random, kWidth);
    for (int x = 0; x < kWidth; x += 3) {
        src[static_cast<std::size_t>(x)] = 0;
        coverage[static_cast<std::size_t>(x)] = 0;
    }
    std::vector<std::uint32_t> faded = dst;
    std::vector<std::uint32_t> masked = dst;
    blendWithAlpha(faded.data(), src.data(), kWidth, 0.8);
    blendColourThroughCoverage(masked.data(), coverage.data(), kWidth, premultiplied({1.0, 0.5, 0.0, 0.9}));
    for (int x = 0; x < kWidth; x += 3) {
        const auto i = static_cast<std::size_t>(x);
        EXPECT_EQ(faded[i], dst[i]) << "transparent source at " << x;
        EXPECT_EQ(masked[i], dst[i]) << "no coverage at " << x;
    }
    std::vector<std::uint32_t> fadedToNothing = dst;
    blendWithAlpha(fadedToNothing.data(), randomRow(random, kWidth).data(), kWidth, 0.0);
    EXPECT_EQ(fadedToNothing, dst);
    std::vector<std::uint32_t> transparentColour = dst;
    blendColourThroughCoverage(transparentColour.data(), randomCoverage(random, kWidth).data(), kWidth, 0);
    EXPECT_EQ(transparentColour, dst);
}

}  // namespace
}  // namespace render
