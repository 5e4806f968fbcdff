#include "bitmap_painter.hpp"

#include <cmath>
#include <cstring>

namespace render {

BitmapSource makeBitmapSource(const player::BitmapDef& def) {
    if (def.width <= 0 || def.height <= 0 ||
        def.premultipliedArgb.size() !=
            static_cast<std::size_t>(def.width) * static_cast<std::size_t>(def.height)) {
        return {};
    }
    CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, def.width, def.height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        return {};
    }
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    const std::size_t rowBytes = static_cast<std::size_t>(def.width) * sizeof(std::uint32_t);
    for (int row = 0; row < def.height; ++row) {
        std::memcpy(data + static_cast<std::ptrdiff_t>(row) * stride,
                    def.premultipliedArgb.data() +
                        static_cast<std::size_t>(row) * static_cast<std::size_t>(def.width),
                    rowBytes);
    }
    cairo_surface_mark_dirty(surface.get());
    CairoPattern pattern(cairo_pattern_create_for_surface(surface.get()));
    cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
    return {std::move(surface), std::move(pattern)};
}

cairo_filter_t filterFor(const cairo_matrix_t& m) {
    const auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
    const bool axisAligned = m.xy == 0.0 && m.yx == 0.0;
    if (axisAligned && m.xx >= 1.0 && m.yy >= 1.0 && whole(m.xx) && whole(m.yy) && whole(m.x0) &&
        whole(m.y0)) {
        return CAIRO_FILTER_NEAREST;
    }
    return CAIRO_FILTER_GOOD;
}

BitmapPainter::BitmapPainter(const player::MovieDef& movie) : movie_(movie) {
    for (const auto& [id, def] : movie.characters) {
        if (const auto* bitmap = std::get_if<player::BitmapDef>(&def)) {
            sources_.add(*bitmap);
        }
    }
}

cairo_surface_t* BitmapPainter::surfaceOf(player::CharacterId id) {
    const player::CharacterDef* def = movie_.find(id);
    const auto* bitmap = def != nullptr ? std::get_if<player::BitmapDef>(def) : nullptr;
    if (bitmap == nullptr) {
        return nullptr;
    }
    const BitmapSource* source = sources_.find(*bitmap, makeBitmapSource);
    return source != nullptr ? source->surface.get() : nullptr;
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
    BitmapSource once;
    const BitmapSource* source = sources_.find(def, makeBitmapSource);
    if (source == nullptr) {
        once = makeBitmapSource(def);
        source = &once;
    }
    if (!source->pattern) {
        cairo_new_path(cr);
        return;
    }
    cairo_pattern_set_filter(source->pattern.get(), filterFor(matrix));
    cairo_set_source(cr, source->pattern.get());
    if (alpha >= 1.0) {
        cairo_fill(cr);
        return;
    }
    cairo_save(cr);
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

}  // namespace render
