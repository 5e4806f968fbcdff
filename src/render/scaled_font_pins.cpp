/*
 * Holds one cairo reference per pinned scaled font in a set; pin expects the caller to hold
 * lock(), trim takes that lock itself, and releaseAll drops every reference.
 */
#include "scaled_font_pins.hpp"

namespace render {

ScaledFontPins::~ScaledFontPins() {
    releaseAll();
}

void ScaledFontPins::pin(cairo_scaled_font_t* font) {
    // A font already held is skipped, so each font carries at most one reference of ours.
    if (font == nullptr || cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS || held_.contains(font)) {
        return;
    }
    held_.insert(cairo_scaled_font_reference(font));
}

void ScaledFontPins::trim(std::size_t most) {
    const std::lock_guard guard(mutex_);
    if (held_.size() > most) {
        // Clears the whole set rather than trimming down to `most`.
        releaseAll();
    }
}

void ScaledFontPins::releaseAll() {
    for (cairo_scaled_font_t* font : held_) {
        cairo_scaled_font_destroy(font);
    }
    held_.clear();
}

}  // namespace render
