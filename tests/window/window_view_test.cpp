/*
 * Tests the geometry between the stage and the window. fitStage scales the stage to a drawable
 * size with its aspect kept and centres it in whole pixels; makeWindowView pairs that fit with the
 * window and drawable sizes, so that stageFromWindow and stageFromNormalized map mouse and touch
 * positions back to the same stage point. startingWindowSize picks the first window size, and
 * drawnStageSize caps the size of the picture the stage is drawn into.
 */
#include "app/window/window_view.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace app::window {
namespace {

constexpr double kStageWidth = 320.0;
constexpr double kStageHeight = 480.0;

// A label, the drawable size, the expected scale and the expected whole-pixel rectangle of the
// stage.
struct FitCase {
    const char* what;
    PixelSize drawable;
    double scale;
    int x, y, width, height;
};

class FitStageTest : public testing::TestWithParam<FitCase> {};

TEST_P(FitStageTest, KeepsTheAspectAndCentres) {
    const FitCase& c = GetParam();
    SCOPED_TRACE(c.what);
    const StageFit fit = fitStage(kStageWidth, kStageHeight, c.drawable);
    EXPECT_DOUBLE_EQ(fit.scale, c.scale);
    EXPECT_EQ(fit.x, c.x);
    EXPECT_EQ(fit.y, c.y);
    EXPECT_EQ(fit.width, c.width);
    EXPECT_EQ(fit.height, c.height);
}

// The scale is the smaller of width / 320 and height / 480. Wide: min(6, 2.25) = 2.25, width 720,
// x = (1920 − 720) / 2 = 600. Tall: scale 1, y = (1000 − 480) / 2 = 260. Odd: 320 × 701/480 =
// 467.3 gives 467, and (500 − 467) / 2 = 16.5 gives 16.
INSTANTIATE_TEST_SUITE_P(
    Windows, FitStageTest,
    testing::Values(FitCase{"exact", {640, 960}, 2.0, 0, 0, 640, 960},
                    FitCase{"wide: bars left and right", {1920, 1080}, 2.25, 600, 0, 720, 1080},
                    FitCase{"tall: bars above and below", {320, 1000}, 1.0, 0, 260, 320, 480},
                    FitCase{"odd sizes round to whole pixels", {500, 701}, 701.0 / 480.0, 16, 0, 467, 701},
                    FitCase{"a sliver", {1, 1}, 1.0 / 480.0, 0, 0, 1, 1},
                    FitCase{"minimised", {0, 0}, 0.0, 0, 0, 0, 0}));

// The fit is made in drawable pixels: min(800/320, 600/480) = 1.25 gives a 400-pixel-wide stage at
// x = (800 − 400) / 2 = 200.
TEST(WindowViewTest, MouseAndTouchLandOnTheSameStagePointOnAHighDpiScreen) {
    // A 400 × 300 window drawn with 800 × 600 pixels: the stage is 400 × 600 pixels,
    // 200 pixels from the left.
    const WindowView view = makeWindowView(kStageWidth, kStageHeight, {400, 300}, {800, 600});
    ASSERT_DOUBLE_EQ(view.fit.scale, 1.25);
    ASSERT_EQ(view.fit.x, 200);

    // The window point (200, 150) doubles to the pixel (400, 300); taking away the 200-pixel bar
    // and dividing by 1.25 gives (160, 240). The touch at (0.5, 0.5) is the same pixel.
    const player::Point byMouse = stageFromWindow(view, 200.0, 150.0);
    EXPECT_DOUBLE_EQ(byMouse.x, 160.0);
    EXPECT_DOUBLE_EQ(byMouse.y, 240.0);
    const player::Point byTouch = stageFromNormalized(view, 0.5, 0.5);
    EXPECT_DOUBLE_EQ(byTouch.x, 160.0);
    EXPECT_DOUBLE_EQ(byTouch.y, 240.0);

    // The window x of 100 is pixel 200, the stage's left edge.
    const player::Point corner = stageFromWindow(view, 100.0, 0.0);
    EXPECT_DOUBLE_EQ(corner.x, 0.0);
    EXPECT_DOUBLE_EQ(corner.y, 0.0);
    // In the bars the point lies off the stage, where nothing can be pressed.
    EXPECT_LT(stageFromWindow(view, 10.0, 10.0).x, 0.0);
    EXPECT_GT(stageFromNormalized(view, 1.0, 1.0).x, kStageWidth);
}

TEST(WindowViewTest, AFractionalPixelRatioMapsBothWays) {
    // A 1.5 ratio: a 640 × 960 window of 960 × 1440 pixels.
    const WindowView view = makeWindowView(kStageWidth, kStageHeight, {640, 960}, {960, 1440});
    // 218 × 1.5 = 327 and 728 × 1.5 = 1092; the scale is min(960/320, 1440/480) = 3 with no bars,
    // giving (109, 364).
    const player::Point play = stageFromWindow(view, 218.0, 728.0);
    EXPECT_DOUBLE_EQ(play.x, 109.0);
    EXPECT_DOUBLE_EQ(play.y, 364.0);
}

// With a zero scale both mappings give NaN, a point on no stage.
TEST(WindowViewTest, AWindowShowingNoStageGivesNoStagePoint) {
    const WindowView minimised = makeWindowView(kStageWidth, kStageHeight, {0, 0}, {0, 0});
    EXPECT_TRUE(std::isnan(stageFromWindow(minimised, 5.0, 5.0).x));
    EXPECT_TRUE(std::isnan(stageFromNormalized(minimised, 0.5, 0.5).y));
}

// A positive scale multiplies the stage size whatever the display, even a 100 × 100 one; a zero
// scale fits the display. On 720 × 1280 the width decides: 720 / 320 = 2.25, giving a height of
// 1080.
TEST(StartingWindowSizeTest, ScaleOrFitToTheDisplay) {
    EXPECT_EQ(startingWindowSize(kStageWidth, kStageHeight, 2.0, PixelSize{100, 100}), (PixelSize{640, 960}));
    EXPECT_EQ(startingWindowSize(kStageWidth, kStageHeight, 1.5, std::nullopt), (PixelSize{480, 720}));
    // A landscape display: the height decides, with room left for the window's frame.
    const PixelSize landscape = startingWindowSize(kStageWidth, kStageHeight, 0.0, PixelSize{1920, 1040});
    EXPECT_LT(landscape.height, 1040);
    EXPECT_GT(landscape.height, 900);
    EXPECT_NEAR(landscape.width * 1.5, landscape.height, 1.0);
    // A narrow portrait display: the width decides.
    EXPECT_EQ(startingWindowSize(kStageWidth, kStageHeight, 0.0, PixelSize{720, 1280}),
              (PixelSize{720, 1080}));
    // Unknown display: the stage's own size.
    EXPECT_EQ(startingWindowSize(kStageWidth, kStageHeight, 0.0, std::nullopt), (PixelSize{320, 480}));
    // A 0 × 0 display counts as an unknown one.
    EXPECT_EQ(startingWindowSize(kStageWidth, kStageHeight, 0.0, PixelSize{0, 0}), (PixelSize{320, 480}));
}

// Each side is kept between 1 and 32767 on its own, so a huge scale gives a square window; a
// zero-width stage still gets a width of 1.
TEST(StartingWindowSizeTest, StaysWithinWhatAWindowCanBe) {
    EXPECT_EQ(startingWindowSize(kStageWidth, kStageHeight, 1e9, std::nullopt), (PixelSize{32767, 32767}));
    EXPECT_EQ(startingWindowSize(kStageWidth, kStageHeight, 1e-9, std::nullopt), (PixelSize{1, 1}));
    EXPECT_EQ(startingWindowSize(0.0, kStageHeight, 0.0, PixelSize{720, 1280}), (PixelSize{1, 480}));
}

// The fitted size, the renderer's largest texture ({0, 0} for no limit) and the expected drawn
// size.
struct DrawnSizeCase {
    PixelSize fit;
    PixelSize largestTexture;
    PixelSize drawn;
};

class DrawnStageSizeTest : public ::testing::TestWithParam<DrawnSizeCase> {};

TEST_P(DrawnStageSizeTest, IsTheFitUpToTheCapWithItsAspectKept) {
    const DrawnSizeCase& c = GetParam();
    StageFit fit;
    // The scale is set as a fit limited by height would set it for the 480-high stage.
    fit.scale = c.fit.height / 480.0;
    fit.width = c.fit.width;
    fit.height = c.fit.height;
    EXPECT_EQ(drawnStageSize(fit, c.largestTexture), c.drawn);
}

// Sides are capped at 8192 with the aspect kept, rounding down: 10667 × 8192 / 16000 gives 5461,
// and 500 × 8192 / 20000 = 204.8 gives 204. A 4096 × 2048 texture limit caps the height at 2048,
// and 1440 × 2048 / 2160 gives 1365.
INSTANTIATE_TEST_SUITE_P(WindowViewTest, DrawnStageSizeTest,
                         ::testing::Values(
                             // Every screen there is draws at its own size.
                             DrawnSizeCase{{1440, 2160}, {16384, 16384}, {1440, 2160}},
                             DrawnSizeCase{{5461, 8192}, {0, 0}, {5461, 8192}},
                             // A 16000 x 16000 window: a stage 24000 high would be 1.5 GB a picture.
                             DrawnSizeCase{{10667, 16000}, {0, 0}, {5461, 8192}},
                             DrawnSizeCase{{10667, 16000}, {16384, 16384}, {5461, 8192}},
                             // A stage wider than high meets the cap on its width.
                             DrawnSizeCase{{20000, 500}, {0, 0}, {8192, 204}},
                             // A renderer that takes smaller textures still sets the limit.
                             DrawnSizeCase{{1440, 2160}, {4096, 2048}, {1365, 2048}},
                             // An empty fit still gets a picture of one pixel.
                             DrawnSizeCase{{0, 0}, {0, 0}, {1, 1}}));

// At 4 bytes a pixel, 8192 × 8192 is exactly 256 MiB; the sides tried reach past the cap up to
// 2^30.
TEST(DrawnStageSizeTest, NoWindowSizeMakesAPictureOfMoreThanAQuarterGigabyte) {
    for (const int side : {1, 480, 8191, 8192, 8193, 32767, 1 << 30}) {
        const StageFit fit = fitStage(320, 480, {side, side});
        const PixelSize drawn = drawnStageSize(fit, {0, 0});
        EXPECT_LE(drawn.width, kLargestDrawnSide);
        EXPECT_LE(drawn.height, kLargestDrawnSide);
        EXPECT_LE(4.0 * drawn.width * drawn.height, 256.0 * 1024 * 1024) << side;
    }
}

}  // namespace
}  // namespace app::window
