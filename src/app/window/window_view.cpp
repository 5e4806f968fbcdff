/*
 * Converts between window units, drawable pixels and stage pixels. fitStage scales the stage by
 * the smaller of the two ratios and centres its whole-pixel rectangle, drawnStageSize caps that
 * rectangle for the texture, and the two point conversions undo the fit for pointer input. On
 * empty or invalid sizes these functions give a fit of scale 0, NaN points or sides of 1 rather
 * than failing.
 */
#include "app/window/window_view.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace app::window {

namespace {

constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

// The window manager's frame (title bar, borders) is not part of the size we ask for,
// and the usable bounds of the display do not leave room for it.
constexpr double kFrameAllowance = 0.92;

// A window size, kept to what the window system can take.
int windowExtent(double length) {
    // Below 1, negative or NaN all give 1; large lengths are capped before rounding, so 40000
    // becomes 32767.
    if (!(length >= 1.0)) {
        return 1;
    }
    return static_cast<int>(std::lround(std::min(length, 32767.0)));
}

player::Point stageFromDrawable(const StageFit& fit, double drawableX, double drawableY) {
    if (!(fit.scale > 0.0)) {
        return {kNotANumber, kNotANumber};
    }
    // The bar offset comes off before the division, so the fit's top-left maps to stage (0, 0) and
    // a point in a bar gives a coordinate below 0 or beyond the stage.
    return {(drawableX - fit.x) / fit.scale, (drawableY - fit.y) / fit.scale};
}

}  // namespace

StageFit fitStage(double stageWidth, double stageHeight, PixelSize drawable) {
    if (drawable.width <= 0 || drawable.height <= 0 || !(stageWidth > 0.0) || !(stageHeight > 0.0) ||
        !std::isfinite(stageWidth) || !std::isfinite(stageHeight)) {
        return {};
    }
    // The smaller ratio keeps the aspect: a 550×400 stage in a 1920×1080 drawable gives min(3.49,
    // 2.7) = 2.7, a 1485×1080 rectangle at x 217.
    const double scale = std::min(drawable.width / stageWidth, drawable.height / stageHeight);
    StageFit fit;
    fit.scale = scale;
    // Rounded, then clamped to 1 through the drawable's side, so rounding up never spills past the
    // drawable and a tiny scale keeps one pixel.
    fit.width = static_cast<int>(std::clamp(std::lround(stageWidth * scale), 1L, long{drawable.width}));
    fit.height = static_cast<int>(std::clamp(std::lround(stageHeight * scale), 1L, long{drawable.height}));
    // Integer halving puts an odd leftover pixel on the right or at the bottom.
    fit.x = (drawable.width - fit.width) / 2;
    fit.y = (drawable.height - fit.height) / 2;
    return fit;
}

PixelSize drawnStageSize(const StageFit& fit, PixelSize largestTexture) {
    // A renderer limit above kLargestDrawnSide does not raise the cap.
    const auto limit = [](int textureLimit) {
        return textureLimit > 0 ? std::min(textureLimit, kLargestDrawnSide) : kLargestDrawnSide;
    };
    // One factor, the tighter of the two sides, shrinks both sides and keeps the aspect: a
    // 16384×9216 fit becomes 8192×4608.
    double shrink = 1.0;
    if (fit.width > limit(largestTexture.width)) {
        shrink = std::min(shrink, static_cast<double>(limit(largestTexture.width)) / fit.width);
    }
    if (fit.height > limit(largestTexture.height)) {
        shrink = std::min(shrink, static_cast<double>(limit(largestTexture.height)) / fit.height);
    }
    return {std::max(1, static_cast<int>(std::floor(fit.width * shrink))),
            std::max(1, static_cast<int>(std::floor(fit.height * shrink)))};
}

WindowView makeWindowView(double stageWidth, double stageHeight, PixelSize window, PixelSize drawable) {
    return {window, drawable, fitStage(stageWidth, stageHeight, drawable)};
}

player::Point stageFromWindow(const WindowView& view, double windowX, double windowY) {
    if (view.window.width <= 0 || view.window.height <= 0) {
        return {kNotANumber, kNotANumber};
    }
    // Window units are scaled to drawable pixels on each axis first: on a 2× screen, a mouse at
    // (100, 50) is drawable (200, 100).
    const double pixelsPerUnitX = static_cast<double>(view.drawable.width) / view.window.width;
    const double pixelsPerUnitY = static_cast<double>(view.drawable.height) / view.window.height;
    return stageFromDrawable(view.fit, windowX * pixelsPerUnitX, windowY * pixelsPerUnitY);
}

player::Point stageFromNormalized(const WindowView& view, double normalizedX, double normalizedY) {
    // A touch's fraction is scaled straight across the drawable, with no window units in between.
    return stageFromDrawable(view.fit, normalizedX * view.drawable.width, normalizedY * view.drawable.height);
}

PixelSize startingWindowSize(double stageWidth, double stageHeight, double scale,
                             std::optional<PixelSize> usableDisplay) {
    if (!(stageWidth > 0.0) || !(stageHeight > 0.0)) {
        // A stage side of 0 or less becomes 1, and the other side is kept as it is.
        return {windowExtent(stageWidth), windowExtent(stageHeight)};
    }
    if (!(scale > 0.0)) {
        scale = 1.0;
        // Only the height is reduced by kFrameAllowance: a 550×400 stage on a 1920×1040 usable
        // display gives min(3.49, 2.39), a window of 1316×957.
        if (usableDisplay && usableDisplay->width > 0 && usableDisplay->height > 0) {
            scale = std::min(usableDisplay->width / stageWidth,
                             usableDisplay->height * kFrameAllowance / stageHeight);
        }
    }
    return {windowExtent(stageWidth * scale), windowExtent(stageHeight * scale)};
}

}  // namespace app::window
