#pragma once
// Where the stage sits in the window: scaled to fit with its aspect kept, centred, with
// bars on the two sides it does not fill. Three kinds of coordinates meet here:
// window units (what the mouse reports and what the window's size is given in), drawable
// pixels (what is drawn; more than the window units on a high-DPI screen) and stage
// pixels (what the player takes).

#include <optional>

#include "player/geometry.hpp"

namespace app::window {

struct PixelSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// The stage's rectangle in drawable pixels: whole pixels, centred.
struct StageFit {
    double scale = 0.0;  // drawable pixels per stage pixel; 0 when the drawable is empty
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Fits a stage of stageWidth × stageHeight into the drawable. An empty drawable (a
// minimised window) or a stage of no size gives a fit of scale 0 and no area.
StageFit fitStage(double stageWidth, double stageHeight, PixelSize drawable);

// The stage is drawn at most this many pixels on a side, 17 times its height and more
// than any screen shows; SDL stretches the picture beyond that, so that no window size,
// however large, makes the drawing and its kept pictures take gigabytes.
constexpr int kLargestDrawnSide = 8192;

// The size the stage is drawn at for a fit: the fit's own, or, where that is larger
// than kLargestDrawnSide or the renderer's largest texture (`largestTexture`, a side of
// 0 for no limit), shrunk with its aspect kept until it is not. At least 1 × 1.
PixelSize drawnStageSize(const StageFit& fit, PixelSize largestTexture);

struct WindowView {
    PixelSize window;    // window units
    PixelSize drawable;  // pixels
    StageFit fit;
};

WindowView makeWindowView(double stageWidth, double stageHeight, PixelSize window, PixelSize drawable);

// A point in window units, as the mouse gives it, on the stage. Points in the bars lie
// outside the stage's rectangle; where the window shows no stage at all the point is not
// a number, which the player's pointer treats as hitting nothing.
player::Point stageFromWindow(const WindowView& view, double windowX, double windowY);
// A touch's point, 0 to 1 across the window each way, on the stage; as above.
player::Point stageFromNormalized(const WindowView& view, double normalizedX, double normalizedY);

// The window's starting size in window units. A scale above 0 makes the stage that many
// times its size; 0 picks the largest size whose window, frame included, fits the usable
// part of the display, or the stage's own size when that is not known.
PixelSize startingWindowSize(double stageWidth, double stageHeight, double scale,
                             std::optional<PixelSize> usableDisplay);

}  // namespace app::window
