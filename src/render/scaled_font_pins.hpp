#pragma once
// Scaled fonts held for as long as the renderer draws.
//
// Cairo shares one scaled font among all who ask for the same face, size and transform,
// and the cairo this game runs on is not safe when one thread lets go of the last hold
// on such a font while another asks for it again: it stops on an assertion. The
// painters of every drawing thread therefore make and first use scaled fonts only while
// holding this set's lock, and the set keeps a hold of its own on every font made or
// used so, so that no shared font ever comes down to its last hold while threads draw.

#include <cairo.h>

#include <cstddef>
#include <mutex>
#include <unordered_set>

namespace render {

class ScaledFontPins {
  public:
    ScaledFontPins() = default;
    ~ScaledFontPins();
    ScaledFontPins(const ScaledFontPins&) = delete;
    ScaledFontPins& operator=(const ScaledFontPins&) = delete;

    std::unique_lock<std::mutex> lock() { return std::unique_lock(mutex_); }

    // Holds `font` (nothing for null or a font in error); with the lock held.
    void pin(cairo_scaled_font_t* font);

    // Lets go of every font when more than `most` are held (a text turning or growing
    // asks for a new size each frame); only while no thread draws.
    void trim(std::size_t most);

  private:
    void releaseAll();

    std::mutex mutex_;
    std::unordered_set<cairo_scaled_font_t*> held_;  // one reference of ours each
};

}  // namespace render
