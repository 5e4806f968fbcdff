#include "gradient_fill.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>

#include "pixel_blend.hpp"
#include "pixel_grid.hpp"

namespace render {

namespace {

// Entries from ratio 0 to ratio 1. Each pixel takes the entry nearest its ratio, so its
// colour is off by at most half the step between neighbouring entries ...
constexpr std::size_t kTableSize = 2048;
// ... which must stay within a 255th: stops closer than about a 60th of the gradient
// for a full swing of a channel go to cairo.
constexpr int kMostStepBetweenEntries = 2;

// A gradient whose ratio moves by more than this from one pixel to the next (one under
// two device pixels long, or a radius as short) is left to cairo: it shows as hardly more than a band,
// and larger steps would need more than float precision to sample at the same points.
constexpr double kMostRatioPerPixel = 0.5;
// Ratios this far out of the gradient at the corners of the box are left to cairo too,
// for the same precision.
constexpr double kMostRatioAtCorners = 1e5;

struct StopColour {
    double ratio;
    double a;  // 0 to 1, the fill's alpha included
    double r;  // 0 to 1, not premultiplied
    double g;
    double b;
};

std::uint32_t premultiplied(double a, double r, double g, double b) {
    // Every value is from 0 to 1 here: a mix of stops that are.
    const auto channel = [](double value) { return static_cast<std::uint32_t>(value * 255.0 + 0.5); };
    return channel(a) << 24U | channel(r * a) << 16U | channel(g * a) << 8U | channel(b * a);
}

int channelStep(std::uint32_t x, std::uint32_t y) {
    int most = 0;
    for (unsigned shift = 0; shift < 32; shift += 8) {
        const int step = static_cast<int>((x >> shift) & 0xFFU) - static_cast<int>((y >> shift) & 0xFFU);
        most = std::max(most, std::abs(step));
    }
    return most;
}

// An affine function of device coordinates: value = x·dx + y·dy + at0.
struct Affine {
    double dx = 0.0;
    double dy = 0.0;
    double at0 = 0.0;

    double at(double x, double y) const { return x * dx + y * dy + at0; }
    bool finite() const { return std::isfinite(dx) && std::isfinite(dy) && std::isfinite(at0); }
};

struct DeviceBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The device pixels that the current path can touch, inside the clip. Call with cr's
// matrix the identity.
DeviceBox pathBox(cairo_t* cr) {
    double pathLeft = 0;
    double pathTop = 0;
    double pathRight = 0;
    double pathBottom = 0;
    cairo_path_extents(cr, &pathLeft, &pathTop, &pathRight, &pathBottom);
    double clipLeft = 0;
    double clipTop = 0;
    double clipRight = 0;
    double clipBottom = 0;
    cairo_clip_extents(cr, &clipLeft, &clipTop, &clipRight, &clipBottom);
    const double left = std::floor(std::max(pathLeft, clipLeft));
    const double top = std::floor(std::max(pathTop, clipTop));
    const double right = std::ceil(std::min(pathRight, clipRight));
    const double bottom = std::ceil(std::min(pathBottom, clipBottom));
    // Cairo's coordinates are within ±2^23; a box beyond that (or NaN) is left empty.
    constexpr double kFar = 1 << 24;
    if (!(right > left && bottom > top) || !(left > -kFar && top > -kFar && right < kFar && bottom < kFar)) {
        return {};
    }
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
            static_cast<int>(bottom - top)};
}

bool plainImageTarget(cairo_t* cr) {
    return imageOnPixelGrid(cairo_get_group_target(cr));
}

bool safeToSample(std::initializer_list<Affine> functions, const DeviceBox& box) {
    for (const Affine& f : functions) {
        if (!f.finite() || std::abs(f.dx) > kMostRatioPerPixel || std::abs(f.dy) > kMostRatioPerPixel) {
            return false;
        }
        for (const double x : {double(box.x), double(box.x) + box.width}) {
            for (const double y : {double(box.y), double(box.y) + box.height}) {
                if (!(std::abs(f.at(x, y)) < kMostRatioAtCorners)) {
                    return false;
                }
            }
        }
    }
    return true;
}

// The table index of a ratio, pad extension included. Written as max and min, with no
// branch, so that rows are worked out several pixels at once (a NaN, which cannot reach
// here, would give 0 rather than undefined behaviour).
inline std::uint32_t tableIndex(float ratio) {
    constexpr float kLast = static_cast<float>(kTableSize - 1);
    const float at = ratio * kLast + 0.5f;
    const float low = at > 0.0f ? at : 0.0f;
    const float padded = low < kLast ? low : kLast;
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(padded));
}

// With GCC on x86-64 the loops that work out a row's table indices are also built for
// AVX2 (eight pixels at a time rather than four, about 1.3 times as fast a fill), the
// build chosen when the program starts by what the processor has. Both do the same
// operations in the same order, so give the same pixels. Not under the thread
// sanitizer, whose checks in the choosing code would run before it has started.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(__SANITIZE_THREAD__)
#define GRADIENT_ROW_BUILDS __attribute__((target_clones("avx2", "default")))
#else
#define GRADIENT_ROW_BUILDS
#endif

// One row of table indices for a linear gradient: the ratio is start + i·step.
GRADIENT_ROW_BUILDS void linearRow(std::uint32_t* row, int width, float start, float step) {
    for (int i = 0; i < width; ++i) {
        row[i] = tableIndex(start + static_cast<float>(i) * step);
    }
}

// One row for a radial gradient: the ratio is the length of (u, v), each start + i·step.
GRADIENT_ROW_BUILDS void radialRow(std::uint32_t* row, int width, float u0, float uStep, float v0,
                                   float vStep) {
    for (int i = 0; i < width; ++i) {
        const float u = u0 + static_cast<float>(i) * uStep;
        const float v = v0 + static_cast<float>(i) * vStep;
        row[i] = tableIndex(std::sqrt(u * u + v * v));
    }
}

}  // namespace

void buildGradientTable(const std::vector<player::GradientStop>& stops, double alpha, GradientTable& table) {
    table.usable = false;
    table.opaque = false;
    if (stops.empty()) {
        table.colours.clear();
        return;
    }
    const std::uint32_t fading = fadingAlpha(alpha);
    std::vector<StopColour> ordered;
    ordered.reserve(stops.size());
    for (const player::GradientStop& stop : stops) {
        ordered.push_back({std::clamp(stop.ratio, 0.0, 1.0), stop.color.a / 255.0, stop.color.r / 255.0,
                           stop.color.g / 255.0, stop.color.b / 255.0});
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const StopColour& l, const StopColour& r) { return l.ratio < r.ratio; });
    table.colours.resize(kTableSize);
    int mostStep = 0;
    std::uint32_t alphas = 0xFFU;
    std::size_t next = 0;  // the first stop beyond the ratio
    for (std::size_t k = 0; k < kTableSize; ++k) {
        const double ratio = static_cast<double>(k) / (kTableSize - 1);
        while (next < ordered.size() && ordered[next].ratio <= ratio) {
            ++next;
        }
        const StopColour& before = ordered[next == 0 ? 0 : next - 1];
        const StopColour& after = ordered[next == ordered.size() ? next - 1 : next];
        const double span = after.ratio - before.ratio;
        const double f = span > 0.0 ? (ratio - before.ratio) / span : 0.0;
        const auto mix = [f](double from, double to) { return from + f * (to - from); };
        // Faded from the colour at full opacity as a picture of the fill kept at full
        // opacity is faded (fading_pictures.hpp), so that the two give the same pixels.
        std::uint32_t colour = premultiplied(mix(before.a, after.a), mix(before.r, after.r),
                                             mix(before.g, after.g), mix(before.b, after.b));
        if (alpha < 1.0) {
            colour = fadePixel(colour, fading);
        }
        if (k > 0) {
            mostStep = std::max(mostStep, channelStep(table.colours[k - 1], colour));
        }
        alphas &= colour >> 24U;
        table.colours[k] = colour;
    }
    table.usable = mostStep <= kMostStepBetweenEntries;
    table.opaque = alphas == 0xFFU;
}

GradientTable gradientTable(const std::vector<player::GradientStop>& stops, double alpha) {
    GradientTable table;
    buildGradientTable(stops, alpha, table);
    return table;
}

namespace {

void addStops(cairo_pattern_t* pattern, const std::vector<player::GradientStop>& stops, double alpha) {
    for (const player::GradientStop& stop : stops) {
        cairo_pattern_add_color_stop_rgba(pattern, std::clamp(stop.ratio, 0.0, 1.0), stop.color.r / 255.0,
                                          stop.color.g / 255.0, stop.color.b / 255.0,
                                          stop.color.a / 255.0 * alpha);
    }
}

// A pattern in error would put the context that takes it in error for good: such a
// fill draws nothing instead.
CairoPattern usable(CairoPattern pattern) {
    if (pattern && cairo_pattern_status(pattern.get()) != CAIRO_STATUS_SUCCESS) {
        return nullptr;
    }
    return pattern;
}

}  // namespace

CairoPattern cairoGradient(const player::FillStyle& fill, double alpha) {
    if (fill.kind == player::FillStyle::Kind::LinearGradient) {
        CairoPattern pattern(cairo_pattern_create_linear(fill.from.x, fill.from.y, fill.to.x, fill.to.y));
        addStops(pattern.get(), fill.stops, alpha);
        cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
        return usable(std::move(pattern));
    }
    if (fill.kind == player::FillStyle::Kind::RadialGradient && fill.radius >= 0.0) {
        CairoPattern pattern(cairo_pattern_create_radial(fill.center.x, fill.center.y, 0.0, fill.center.x,
                                                         fill.center.y, fill.radius));
        addStops(pattern.get(), fill.stops, alpha);
        cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
        return usable(std::move(pattern));
    }
    return nullptr;
}

bool GradientFiller::fill(cairo_t* cr, const player::FillStyle& fill, const GradientTable& fullOpacity,
                          double alpha, bool fading) {
    const bool linear = fill.kind == player::FillStyle::Kind::LinearGradient;
    const bool radial = fill.kind == player::FillStyle::Kind::RadialGradient && fill.radius > 0.0;
    if ((!linear && !radial) || !fullOpacity.usable || fullOpacity.colours.size() != kTableSize ||
        !plainImageTarget(cr)) {
        return false;
    }
    cairo_matrix_t toShape;
    cairo_get_matrix(cr, &toShape);
    if (cairo_matrix_invert(&toShape) != CAIRO_STATUS_SUCCESS) {
        return false;
    }
    // Linear: the ratio, in `u`. Radial: the offset from the centre in radii, (u, v).
    // Both as functions of device coordinates.
    Affine u;
    Affine v;
    if (linear) {
        const double dirX = fill.to.x - fill.from.x;
        const double dirY = fill.to.y - fill.from.y;
        const double lengthSquared = dirX * dirX + dirY * dirY;
        if (!(lengthSquared > 0.0)) {
            return false;
        }
        u = {(toShape.xx * dirX + toShape.yx * dirY) / lengthSquared,
             (toShape.xy * dirX + toShape.yy * dirY) / lengthSquared,
             ((toShape.x0 - fill.from.x) * dirX + (toShape.y0 - fill.from.y) * dirY) / lengthSquared};
        if (u.dx == 0.0 && alpha >= 1.0 && !fading) {
            return false;  // one colour a row: cairo's own fill is the faster
        }
    } else {
        const double r = fill.radius;
        u = {toShape.xx / r, toShape.xy / r, (toShape.x0 - fill.center.x) / r};
        v = {toShape.yx / r, toShape.yy / r, (toShape.y0 - fill.center.y) / r};
    }

    cairo_save(cr);
    cairo_identity_matrix(cr);
    const DeviceBox box = pathBox(cr);
    if (box.width == 0 || box.height == 0) {
        cairo_restore(cr);
        return true;  // nothing of it shows
    }
    // The buffer is kept for the next fill; a box larger than this (the whole stage at
    // about scale 10) is left to cairo rather than held on to.
    constexpr double kMostPixels = 1 << 24;
    if (static_cast<double>(box.width) * box.height > kMostPixels || !safeToSample({u, v}, box)) {
        cairo_restore(cr);
        return false;
    }
    const GradientTable* faded = nullptr;
    if (alpha < 1.0) {
        // Made only now, for a fill that is drawn here: the table of a fade is new each frame.
        FadedTable& kept = faded_[&fill.stops];
        if (kept.alpha != alpha || kept.stops != fill.stops) {
            buildGradientTable(fill.stops, alpha, kept.table);
            kept.alpha = alpha;
            kept.stops = fill.stops;
        }
        faded = &kept.table;
    }
    const GradientTable& table = faded != nullptr ? *faded : fullOpacity;
    if (!table.usable) {
        cairo_restore(cr);
        return false;
    }
    // The picture is made and filled a strip of rows at a time, so that the buffer stays
    // small (a stage-sized fill would touch megabytes of fresh memory the first time,
    // costing more than the fill) and in the cache. Each strip is the path filled under
    // a clip to whole rows, which covers each pixel as the whole fill does.
    const auto width = static_cast<std::size_t>(box.width);
    const int stripRows = static_cast<int>(std::clamp<std::size_t>(kStripPixels / width, 1, box.height));
    pixels_.resize(width * static_cast<std::size_t>(stripRows));
    // Each row's table indices go to a row-sized buffer that stays in the cache.
    indices_.resize(width);
    const bool oneStrip = stripRows == box.height;
    cairo_path_t* path = oneStrip ? nullptr : cairo_copy_path(cr);
    if (path != nullptr && path->status != CAIRO_STATUS_SUCCESS) {
        cairo_path_destroy(path);
        cairo_restore(cr);
        return false;
    }
    for (int stripTop = 0; stripTop < box.height; stripTop += stripRows) {
        const int rows = std::min(stripRows, box.height - stripTop);
        for (int j = 0; j < rows; ++j) {
            // Cairo samples a pixel's colour at its centre.
            const double x = box.x + 0.5;
            const double y = box.y + stripTop + j + 0.5;
            if (linear) {
                linearRow(indices_.data(), box.width, static_cast<float>(u.at(x, y)),
                          static_cast<float>(u.dx));
            } else {
                radialRow(indices_.data(), box.width, static_cast<float>(u.at(x, y)),
                          static_cast<float>(u.dx), static_cast<float>(v.at(x, y)), static_cast<float>(v.dx));
            }
            std::uint32_t* row = pixels_.data() + static_cast<std::size_t>(j) * width;
            for (std::size_t i = 0; i < width; ++i) {
                row[i] = table.colours[indices_[i]];
            }
        }
        CairoSurface picture(cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(pixels_.data()),
            table.opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, box.width, rows, box.width * 4));
        if (cairo_surface_status(picture.get()) != CAIRO_STATUS_SUCCESS) {
            cairo_path_destroy(path);
            cairo_restore(cr);
            return false;
        }
        if (oneStrip) {
            cairo_set_source_surface(cr, picture.get(), box.x, box.y);
            cairo_fill_preserve(cr);
        } else {
            // Only the rows are cut: the clip's sides stay those of the clip around it.
            cairo_save(cr);
            cairo_new_path(cr);
            cairo_rectangle(cr, box.x - 1.0, box.y + stripTop, box.width + 2.0, rows);
            cairo_clip(cr);
            cairo_append_path(cr, path);
            cairo_set_source_surface(cr, picture.get(), box.x, box.y + stripTop);
            cairo_fill(cr);
            cairo_restore(cr);
        }
        cairo_surface_finish(picture.get());
    }
    if (path != nullptr) {
        // The path is kept, as cairo_fill_preserve keeps it.
        cairo_new_path(cr);
        cairo_append_path(cr, path);
        cairo_path_destroy(path);
    }
    cairo_restore(cr);  // the matrix and source as they were
    return true;
}

void GradientFiller::makeBufferAhead() {
    if (pixels_.capacity() < kStripPixels) {
        pixels_.assign(kStripPixels, 0);
    }
}

}  // namespace render
