/*
 * Turns bitmap definitions into cairo image surfaces and draws them, using a halved copy when a
 * picture is drawn small. makeBitmapSource copies a definition's rows into a first level. prepare
 * measures how far the bitmap shrinks on the device, adds halved levels to the same BitmapSource
 * as they are needed, and sets the chosen level's pattern matrix and filter. BitmapPainter
 * registers the movie's bitmap characters with a DefinitionCache, and paint either fills the
 * bitmap's box for coverage or draws through prepare.
 */
#include "bitmap_painter.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace render {

namespace {

BitmapLevel makeLevel(int width, int height) {
    BitmapLevel level{
        width, height, CairoSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)), {}};
    if (cairo_surface_status(level.surface.get()) != CAIRO_STATUS_SUCCESS) {
        return {};
    }
    // Direct pixel writes are bracketed by this flush and by the mark-dirty call in finishLevel,
    // as cairo requires around direct access to image data.
    cairo_surface_flush(level.surface.get());
    return level;
}

void finishLevel(BitmapLevel& level) {
    cairo_surface_mark_dirty(level.surface.get());
    level.pattern.reset(cairo_pattern_create_for_surface(level.surface.get()));
    // Padding repeats the edge pixels beyond the bitmap, so filtering at the border does not fade
    // into transparency.
    cairo_pattern_set_extend(level.pattern.get(), CAIRO_EXTEND_PAD);
}

const std::uint32_t* row(const BitmapLevel& level, int y) {
    // Rows are found through cairo's stride, which may be wider than width × 4 bytes, so rows are
    // always copied and read one at a time.
    return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(level.surface.get()) +
                                                  static_cast<std::ptrdiff_t>(y) *
                                                      cairo_image_surface_get_stride(level.surface.get()));
}

// Each pixel the mean of the 2 × 2 it stands for (premultiplied, so colours and alpha
// average alike); an odd last row or column stands for itself twice.
BitmapLevel halved(const BitmapLevel& from) {
    BitmapLevel level = makeLevel((from.width + 1) / 2, (from.height + 1) / 2);
    if (!level.surface) {
        return level;
    }
    for (int y = 0; y < level.height; ++y) {
        const std::uint32_t* top = row(from, 2 * y);
        // Clamping to the last row and column makes an odd edge average with itself: a source 3
        // pixels wide halves to 2, the second pixel taken from column 2 twice.
        const std::uint32_t* bottom = row(from, std::min(2 * y + 1, from.height - 1));
        auto* out = const_cast<std::uint32_t*>(row(level, y));
        for (int x = 0; x < level.width; ++x) {
            const int left = 2 * x;
            const int right = std::min(2 * x + 1, from.width - 1);
            std::uint32_t pixel = 0;
            for (unsigned shift = 0; shift < 32; shift += 8) {
                const std::uint32_t sum = ((top[left] >> shift) & 0xFFU) + ((top[right] >> shift) & 0xFFU) +
                                          ((bottom[left] >> shift) & 0xFFU) +
                                          ((bottom[right] >> shift) & 0xFFU);
                // Each byte channel is summed and divided by 4 with rounding: values 10, 11, 11
                // and 11 sum to 43 and give (43 + 2) / 4 = 11.
                pixel |= ((sum + 2U) / 4U) << shift;
            }
            out[x] = pixel;
        }
    }
    finishLevel(level);
    return level;
}

double columnLength(double x, double y) {
    return std::sqrt(x * x + y * y);
}

}  // namespace

BitmapSource makeBitmapSource(const player::BitmapDef& def) {
    if (def.width <= 0 || def.height <= 0 ||
        def.premultipliedArgb.size() !=
            static_cast<std::size_t>(def.width) * static_cast<std::size_t>(def.height)) {
        return {};
    }
    BitmapLevel level = makeLevel(def.width, def.height);
    if (!level.surface) {
        return {};
    }
    const std::size_t rowBytes = static_cast<std::size_t>(def.width) * sizeof(std::uint32_t);
    for (int y = 0; y < def.height; ++y) {
        std::memcpy(
            const_cast<std::uint32_t*>(row(level, y)),
            def.premultipliedArgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(def.width),
            rowBytes);
    }
    finishLevel(level);
    BitmapSource source;
    source.levels.push_back(std::move(level));
    return source;
}

cairo_filter_t filterFor(const cairo_matrix_t& m) {
    // The tolerance lets matrices built by floating-point arithmetic still count as whole.
    // Example: scale 2 at offset (10, 5) draws each pixel as an exact 2 × 2 block with NEAREST;
    // scale 1.5 or any rotation gets BILINEAR.
    const auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
    const bool axisAligned = m.xy == 0.0 && m.yx == 0.0;
    if (axisAligned && m.xx >= 1.0 && m.yy >= 1.0 && whole(m.xx) && whole(m.yy) && whole(m.x0) &&
        whole(m.y0)) {
        return CAIRO_FILTER_NEAREST;
    }
    return CAIRO_FILTER_BILINEAR;
}

int halvingsFor(const cairo_matrix_t& m) {
    // stretch is the longer of the two column lengths, how far one bitmap pixel reaches on the
    // device along its longer side. Example: scale 0.2 gives log2(5) ≈ 2.32, so 2 halvings; that
    // level is a quarter size, still no smaller than the drawn 0.2.
    const double stretch = std::max(columnLength(m.xx, m.yx), columnLength(m.xy, m.yy));
    // The negated test also gives 0 halvings for NaN.
    if (!(stretch < 0.5)) {
        return 0;
    }
    // At most 30 halvings: past them any picture is one pixel (and the cast stays defined).
    return static_cast<int>(std::min(std::floor(std::log2(1.0 / stretch)), 30.0));
}

BitmapPainter::BitmapPainter(const player::MovieDef& movie) : movie_(movie) {
    for (const auto& [id, def] : movie.characters) {
        if (const auto* bitmap = std::get_if<player::BitmapDef>(&def)) {
            sources_.add(*bitmap);
        }
    }
}

BitmapSource* BitmapPainter::sourceOf(player::CharacterId id) {
    const player::CharacterDef* def = movie_.find(id);
    const auto* bitmap = def != nullptr ? std::get_if<player::BitmapDef>(def) : nullptr;
    if (bitmap == nullptr) {
        return nullptr;
    }
    BitmapSource* source = sources_.find(*bitmap, makeBitmapSource);
    return source != nullptr && !source->levels.empty() ? source : nullptr;
}

cairo_pattern_t* BitmapPainter::prepare(BitmapSource& source, const cairo_matrix_t& userToBitmap,
                                        const cairo_matrix_t& userToDevice) {
    if (source.levels.empty()) {
        return nullptr;
    }
    cairo_matrix_t bitmapToUser = userToBitmap;
    if (cairo_matrix_invert(&bitmapToUser) != CAIRO_STATUS_SUCCESS) {
        return nullptr;
    }
    cairo_matrix_t bitmapToDevice;
    cairo_matrix_multiply(&bitmapToDevice, &bitmapToUser, &userToDevice);
    const int wanted = halvingsFor(bitmapToDevice);
    // Levels are built one at a time from the last one, so a source grows only as far as the
    // smallest size drawn so far, and stops at 1 × 1 or when cairo cannot make the next surface.
    while (static_cast<int>(source.levels.size()) <= wanted) {
        const BitmapLevel& last = source.levels.back();
        if (last.width == 1 && last.height == 1) {
            break;
        }
        BitmapLevel next = halved(last);
        if (!next.pattern) {
            break;
        }
        source.levels.push_back(std::move(next));
    }
    // When building stopped early, the smallest level made stands in for the wanted one.
    const std::size_t index = std::min(static_cast<std::size_t>(wanted), source.levels.size() - 1);
    const BitmapLevel& level = source.levels[index];
    cairo_matrix_t toLevel;
    // userToBitmap reaches full-size pixels, so a scale by level size over full size follows it.
    // Example: a bitmap 5 wide halves to 3 and then 2, so at index 2 x scales by 0.4.
    cairo_matrix_init_scale(&toLevel, static_cast<double>(level.width) / source.levels[0].width,
                            static_cast<double>(level.height) / source.levels[0].height);
    cairo_matrix_t userToLevel;
    cairo_matrix_multiply(&userToLevel, &userToBitmap, &toLevel);
    cairo_pattern_set_matrix(level.pattern.get(), &userToLevel);
    cairo_pattern_set_filter(level.pattern.get(),
                             index == 0 ? filterFor(bitmapToDevice) : CAIRO_FILTER_BILINEAR);
    return level.pattern.get();
}

void BitmapPainter::paint(cairo_t* cr, const player::BitmapDef& def, const cairo_matrix_t& matrix,
                          double alpha, bool coverage) {
    cairo_set_matrix(cr, &matrix);
    cairo_new_path(cr);
    cairo_rectangle(cr, 0.0, 0.0, def.width, def.height);
    if (coverage) {
        cairo_fill(cr);
        return;
    }
    // When the cache yields no source, one is built for this call only and freed on return.
    BitmapSource once;
    BitmapSource* source = sources_.find(def, makeBitmapSource);
    if (source == nullptr) {
        once = makeBitmapSource(def);
        source = &once;
    }
    cairo_matrix_t identity;
    cairo_matrix_init_identity(&identity);
    // The context's matrix is already `matrix`, so user space here is the bitmap's own pixel
    // space.
    cairo_pattern_t* pattern = prepare(*source, identity, matrix);
    if (pattern == nullptr) {
        cairo_new_path(cr);
        return;
    }
    cairo_set_source(cr, pattern);
    if (alpha >= 1.0) {
        cairo_fill(cr);
        return;
    }
    // Below full alpha the box becomes a clip and the pattern is painted with that alpha, since a
    // fill takes none; save and restore remove the clip again.
    cairo_save(cr);
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

}  // namespace render
