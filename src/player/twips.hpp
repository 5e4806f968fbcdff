#pragma once
// Positions on the display list are kept in whole twentieths of a pixel, as the
// movie format stores them. Every double has a defined twips value: the product is
// cut toward zero, NaN gives 0 and values beyond the stored range saturate.

#include <cmath>
#include <cstdint>
#include <limits>

namespace player {

using Twips = std::int32_t;

constexpr double kTwipsPerPixel = 20.0;

inline Twips pixelsToTwips(double pixels) {
    const double scaled = pixels * kTwipsPerPixel;
    if (std::isnan(scaled)) {
        return 0;
    }
    constexpr double kMax = static_cast<double>(std::numeric_limits<Twips>::max());
    constexpr double kMin = static_cast<double>(std::numeric_limits<Twips>::min());
    if (scaled >= kMax) {
        return std::numeric_limits<Twips>::max();
    }
    if (scaled <= kMin) {
        return std::numeric_limits<Twips>::min();
    }
    return static_cast<Twips>(std::trunc(scaled));
}

constexpr double twipsToPixels(Twips twips) {
    return static_cast<double>(twips) / kTwipsPerPixel;
}

}  // namespace player
