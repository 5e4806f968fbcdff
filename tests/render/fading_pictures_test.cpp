// Fills and strokes kept at full opacity and painted faded: a picture is made on a part's
// first faded draw, each of its rows drawn once however the strips split them, let go
// when a draw does not use it, and what it paints stays within rounding of drawing the
// part faded directly, on the renderer's threads too.

#include "render/fading_pictures.hpp"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "render/cairo_handles.hpp"
#include "test_stage.hpp"

namespace render {
namespace {

using testing::place;

constexpr PixelBox kStage{0, 0, 100, 80};
constexpr std::uint32_t kBackground = 0xffe0d0c0;

CairoSurface backgroundTarget(cairo_format_t format = CAIRO_FORMAT_ARGB32) {
    CairoSurface surface(cairo_image_surface_create(format, kStage.width, kStage.height));
    const CairoContext cr(cairo_create(surface.get()));
    cairo_set_source_rgb(cr.get(), 0xe0 / 255.0, 0xd0 / 255.0, 0xc0 / 255.0);
    cairo_paint(cr.get());
    return surface;
}

std::uint32_t pixelOf(cairo_surface_t* surface, int x, int y) {
    cairo_surface_flush(surface);
    const unsigned char* row = cairo_image_surface_get_data(surface) +
                               static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const std::uint32_t*>(row)[x];
}

// The largest difference of one channel between two surfaces of the stage's size.
int largestDifference(cairo_surface_t* one, cairo_surface_t* other) {
    int largest = 0;
    for (int y = 0; y < kStage.height; ++y) {
        for (int x = 0; x < kStage.width; ++x) {
            const std::uint32_t a = pixelOf(one, x, y);
            const std::uint32_t b = pixelOf(other, x, y);
            for (int shift = 0; shift < 32; shift += 8) {
                largest = std::max(largest, std::abs(static_cast<int>((a >> shift) & 0xffU) -
                                                     static_cast<int>((b >> shift) & 0xffU)));
            }
        }
    }
    return largest;
}

// A rectangle off the pixel grid, filled with a slanted gradient that turns translucent
// (kept as its colours) or with one colour (kept as its coverage); every draw of its rows
// is recorded as the first row and the number of rows asked for.
class RecordedPart {
  public:
    RecordedPart(FadingPictures::Kind kind, double x, double y, double width, double height,
                 cairo_matrix_t matrix = identity()) {
        part.key = this;
        part.kind = kind;
        part.matrix = matrix;
        double left = x;
        double top = y;
        double right = x + width;
        double bottom = y + height;
        cairo_matrix_transform_point(&matrix, &left, &top);
        cairo_matrix_transform_point(&matrix, &right, &bottom);
        part.box = {std::min(left, right) - 1, std::min(top, bottom) - 1, std::abs(right - left) + 2,
                    std::abs(bottom - top) + 2};
        part.colour = {0.1, 0.5, 0.9, 0.8};
        part.drawWhole = [this](cairo_t* cr) {
            double offsetX = 0.0;
            double offsetY = 0.0;
            cairo_surface_t* rows = cairo_get_target(cr);
            cairo_surface_get_device_offset(rows, &offsetX, &offsetY);
            {
                const std::lock_guard lock(mutex_);
                drawn.push_back({static_cast<int>(-offsetY), cairo_image_surface_get_height(rows)});
            }
            drawShape(cr);
        };
        drawShape = [this, x, y, width, height](cairo_t* cr) {
            cairo_set_matrix(cr, &part.matrix);
            cairo_rectangle(cr, x, y, width, height);
            if (part.kind == FadingPictures::Kind::Colours) {
                const CairoPattern gradient(cairo_pattern_create_linear(x, y, x + width, y + height / 2));
                cairo_pattern_add_color_stop_rgba(gradient.get(), 0.0, 0.9, 0.1, 0.1, 1.0);
                cairo_pattern_add_color_stop_rgba(gradient.get(), 1.0, 0.1, 0.2, 0.9, 0.4);
                cairo_set_source(cr, gradient.get());
            }
            cairo_fill(cr);
        };
    }
    RecordedPart(const RecordedPart&) = delete;
    RecordedPart& operator=(const RecordedPart&) = delete;

    static cairo_matrix_t identity() {
        cairo_matrix_t m;
        cairo_matrix_init_identity(&m);
        return m;
    }

    // The part drawn faded straight onto cr, as a painter draws it without a picture: one
    // colour filled with its alpha faded, colours painted from a group with the alpha.
    void drawFaded(cairo_t* cr, double alpha) const {
        cairo_save(cr);
        if (part.kind == FadingPictures::Kind::Coverage) {
            cairo_set_source_rgba(cr, part.colour[0], part.colour[1], part.colour[2], part.colour[3] * alpha);
            drawShape(cr);
        } else {
            cairo_push_group(cr);
            drawShape(cr);
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, alpha);
        }
        cairo_restore(cr);
    }

    // The rows drawn, one entry a row, sorted.
    std::vector<int> rowsDrawn() const {
        std::vector<int> rows;
        for (const auto& [top, count] : drawn) {
            for (int row = top; row < top + count; ++row) {
                rows.push_back(row);
            }
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    FadingPictures::Part part;
    // Recorded by the part's drawing, also of a part the test holds as const.
    mutable std::vector<std::pair<int, int>> drawn;

  private:
    std::function<void(cairo_t*)> drawShape;
    mutable std::mutex mutex_;
};

// Paints the part within `clip`, which becomes cr's clip, as a strip paints it.
bool paintWithin(FadingPictures& pictures, cairo_surface_t* target, const RecordedPart& recorded,
                 double alpha, const DeviceBox& clip, FadingPictures::Slivers* slivers = nullptr) {
    const CairoContext cr(cairo_create(target));
    cairo_rectangle(cr.get(), clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
    cairo_clip(cr.get());
    FadingPictures::Slivers ignored;
    return pictures.paint(cr.get(), recorded.part, alpha, clip, slivers != nullptr ? *slivers : ignored);
}

// A draw `clips` cut into strips, each painting `parts`; the same draw made directly on
// `expected`.
void drawStrips(FadingPictures& pictures, cairo_surface_t* target, cairo_surface_t* expected,
                const std::vector<const RecordedPart*>& parts, double alpha,
                const std::vector<DeviceBox>& clips) {
    pictures.beginDraw(kStage);
    for (const DeviceBox& clip : clips) {
        for (const RecordedPart* part : parts) {
            EXPECT_TRUE(paintWithin(pictures, target, *part, alpha, clip));
            const CairoContext cr(cairo_create(expected));
            cairo_rectangle(cr.get(), clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
            cairo_clip(cr.get());
            part->drawFaded(cr.get(), alpha);
        }
    }
    pictures.endDraw();
}

std::vector<int> rowsOf(const PixelBox& box) {
    std::vector<int> rows;
    for (int row = box.y; row < box.bottom(); ++row) {
        rows.push_back(row);
    }
    return rows;
}

TEST(FadingPictures, DrawsEachRowOfAPictureOnceHoweverTheStripsSplitThem) {
    using Strips = std::vector<DeviceBox>;
    const struct {
        const char* what;
        std::vector<Strips> draws;
    } cases[] = {
        {"the whole stage", {{{0, 0, 100, 80}}}},
        {"two strips", {{{0, 0, 100, 30}, {0, 30, 100, 80}}}},
        {"a third strip below the part", {{{0, 0, 100, 41}, {0, 41, 100, 70}, {0, 70, 100, 80}}}},
        {"strips of one row", {{{0, 0, 100, 8}, {0, 8, 100, 9}, {0, 9, 100, 10}, {0, 10, 100, 80}}}},
        // The areas one draw redraws reach into rows an earlier draw drew, from either side.
        {"bands of a fade's draws",
         {{{0, 30, 100, 50}}, {{0, 0, 100, 40}}, {{0, 45, 100, 60}, {0, 60, 100, 80}}}},
    };
    for (const auto kind : {FadingPictures::Kind::Colours, FadingPictures::Kind::Coverage}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(kind == FadingPictures::Kind::Colours ? "colours" : "coverage");
            // One colour through its coverage is the pixel cairo fills; colours faded round
            // once more or less than cairo's group painted with the alpha.
            const int rounding = kind == FadingPictures::Kind::Coverage ? 0 : 1;
            const RecordedPart recorded(kind, 10.3, 7.6, 60.2, 49.5);  // rows 6 to 58
            FadingPictures pictures;
            double alpha = 0.45;
            for (const Strips& strips : c.draws) {
                const CairoSurface target = backgroundTarget();
                const CairoSurface expected = backgroundTarget();
                drawStrips(pictures, target.get(), expected.get(), {&recorded}, alpha, strips);
                EXPECT_LE(largestDifference(target.get(), expected.get()), rounding) << "alpha " << alpha;
                alpha += 0.1;
            }
            EXPECT_EQ(recorded.rowsDrawn(), rowsOf({9, 6, 63, 53}));
            EXPECT_EQ(pictures.keptPictures(), 1U);

            // The next draw paints what is kept, in other strips and with another alpha.
            const std::size_t draws = recorded.drawn.size();
            const CairoSurface again = backgroundTarget();
            const CairoSurface expectedAgain = backgroundTarget();
            drawStrips(pictures, again.get(), expectedAgain.get(), {&recorded}, 0.8,
                       {{0, 0, 100, 50}, {0, 50, 100, 80}});
            EXPECT_EQ(recorded.drawn.size(), draws) << "drawn again";
            EXPECT_LE(largestDifference(again.get(), expectedAgain.get()), rounding);
        }
    }
}

TEST(FadingPictures, LetsGoOfPicturesADrawDoesNotUse) {
    const RecordedPart coverage(FadingPictures::Kind::Coverage, 5.5, 5.5, 40, 40);
    const RecordedPart colours(FadingPictures::Kind::Colours, 50.5, 20.5, 40, 40);
    FadingPictures pictures;
    const CairoSurface target = backgroundTarget();
    const CairoSurface expected = backgroundTarget();
    const std::vector<DeviceBox> wholeStage{{0, 0, 100, 80}};
    drawStrips(pictures, target.get(), expected.get(), {&coverage, &colours}, 0.5, wholeStage);
    EXPECT_EQ(pictures.keptPictures(), 2U);
    // 43 × 43 pixels each: a byte a pixel of coverage, four of colours (rows padded to
    // four bytes, pictures to cache lines).
    const std::int64_t bothBytes = pictures.keptBytes();
    EXPECT_GE(bothBytes, 43 * 43 * 5);
    EXPECT_LE(bothBytes, 43 * 43 * 5 + 43 + 2 * 64);

    drawStrips(pictures, target.get(), expected.get(), {&colours}, 0.6, wholeStage);
    EXPECT_EQ(pictures.keptPictures(), 1U);
    EXPECT_EQ(pictures.keptBytes(), bothBytes) << "memory is given back all at once";

    drawStrips(pictures, target.get(), expected.get(), {}, 0.7, wholeStage);
    EXPECT_EQ(pictures.keptPictures(), 0U);
    EXPECT_EQ(pictures.keptBytes(), 0);

    const std::size_t draws = colours.drawn.size();
    drawStrips(pictures, target.get(), expected.get(), {&colours}, 0.8, wholeStage);
    EXPECT_EQ(colours.drawn.size(), draws + 1) << "a picture let go is made anew";
    EXPECT_EQ(pictures.keptPictures(), 1U);
    EXPECT_LE(largestDifference(target.get(), expected.get()), 1);
}

TEST(FadingPictures, KeepsAPictureForEachMatrixAPartIsDrawnUnder) {
    cairo_matrix_t moved;
    cairo_matrix_init_translate(&moved, 30, 12);
    RecordedPart here(FadingPictures::Kind::Colours, 5.5, 5.5, 40, 40);
    RecordedPart there(FadingPictures::Kind::Colours, 5.5, 5.5, 40, 40, moved);
    there.part.key = here.part.key;  // the same fill
    FadingPictures pictures;
    const CairoSurface target = backgroundTarget();
    const CairoSurface expected = backgroundTarget();
    drawStrips(pictures, target.get(), expected.get(), {&here, &there}, 0.5, {{0, 0, 100, 80}});
    EXPECT_EQ(pictures.keptPictures(), 2U);
    EXPECT_EQ(here.drawn.size(), 1U);
    EXPECT_EQ(there.drawn.size(), 1U);
    EXPECT_LE(largestDifference(target.get(), expected.get()), 1);

    drawStrips(pictures, target.get(), expected.get(), {&there}, 0.5, {{0, 0, 100, 80}});
    EXPECT_EQ(pictures.keptPictures(), 1U);
    EXPECT_EQ(there.drawn.size(), 1U) << "kept under its own matrix";
}

// Parts that draw as fast as a picture paints, and targets a picture cannot be blended
// onto pixel for pixel, are left to the caller: nothing drawn, nothing kept.
TEST(FadingPictures, LeavesSmallPartsAndOtherTargetsToTheCaller) {
    const struct {
        const char* what;
        player::Rectangle box;
        cairo_format_t format;
        std::function<void(cairo_t*)> prepare;
        bool kept;
    } cases[] = {
        {"32 × 32 pixels", {10, 10, 32, 32}, CAIRO_FORMAT_ARGB32, nullptr, true},
        {"31 × 33 pixels", {10, 10, 31, 33}, CAIRO_FORMAT_ARGB32, nullptr, false},
        {"31 × 31 off the pixel grid: 32 × 32 pixels",
         {10.5, 10.5, 31, 31},
         CAIRO_FORMAT_ARGB32,
         nullptr,
         true},
        {"mostly off the stage", {-30, 10, 50, 40}, CAIRO_FORMAT_ARGB32, nullptr, false},
        {"wholly off the stage", {120, 10, 50, 40}, CAIRO_FORMAT_ARGB32, nullptr, false},
        {"not a number", {std::nan(""), 10, 50, 40}, CAIRO_FORMAT_ARGB32, nullptr, false},
        {"on an opaque target", {10, 10, 40, 40}, CAIRO_FORMAT_RGB24, nullptr, true},
        {"on a target of alpha alone", {10, 10, 40, 40}, CAIRO_FORMAT_A8, nullptr, false},
        {"on a group",
         {10, 10, 40, 40},
         CAIRO_FORMAT_ARGB32,
         [](cairo_t* cr) { cairo_push_group(cr); },
         false},
        {"on a group of colour alone",
         {10, 10, 40, 40},
         CAIRO_FORMAT_ARGB32,
         [](cairo_t* cr) { cairo_push_group_with_content(cr, CAIRO_CONTENT_COLOR); },
         false},
        {"on a target of two pixels a unit",
         {10, 10, 40, 40},
         CAIRO_FORMAT_ARGB32,
         [](cairo_t* cr) { cairo_surface_set_device_scale(cairo_get_target(cr), 2.0, 2.0); },
         false},
        {"on a target half a pixel off",
         {10, 10, 40, 40},
         CAIRO_FORMAT_ARGB32,
         [](cairo_t* cr) { cairo_surface_set_device_offset(cairo_get_target(cr), 0.5, 0.0); },
         false},
    };
    for (const auto kind : {FadingPictures::Kind::Colours, FadingPictures::Kind::Coverage}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            RecordedPart recorded(kind, 12, 12, 20, 20);
            recorded.part.box = c.box;
            FadingPictures pictures;
            const CairoSurface target = backgroundTarget(c.format);
            const CairoSurface untouched = backgroundTarget(c.format);
            pictures.beginDraw(kStage);
            {
                const CairoContext cr(cairo_create(target.get()));
                if (c.prepare) {
                    c.prepare(cr.get());
                }
                FadingPictures::Slivers slivers;
                EXPECT_EQ(pictures.paint(cr.get(), recorded.part, 0.5, {0, 0, 100, 80}, slivers), c.kept);
                if (cairo_get_group_target(cr.get()) != cairo_get_target(cr.get())) {
                    cairo_pattern_destroy(cairo_pop_group(cr.get()));
                }
            }
            pictures.endDraw();
            EXPECT_EQ(pictures.keptPictures(), c.kept ? 1U : 0U);
            if (!c.kept) {
                EXPECT_TRUE(recorded.drawn.empty());
                if (c.format != CAIRO_FORMAT_A8) {
                    EXPECT_EQ(largestDifference(target.get(), untouched.get()), 0);
                }
            }
        }
    }
}

// The pixels a clip's sides cut are the caller's: named in the slivers, each once, and
// left untouched; every pixel the clip shows whole is painted.
TEST(FadingPictures, NamesExactlyThePixelsAClipOffTheGridCuts) {
    const struct {
        const char* what;
        DeviceBox clip;
        player::Rectangle partBox;
    } cases[] = {
        {"whole pixels", {0, 20, 100, 60}, {0, 0, 100, 80}},
        {"all four sides cut", {10.5, 20.25, 90.75, 60.5}, {0, 0, 100, 80}},
        {"the top alone cut", {0, 10.5, 100, 40}, {0, 0, 100, 80}},
        {"one column within a pixel", {10.25, 20.0, 10.75, 60.0}, {0, 0, 100, 80}},
        {"a part within the cut sides", {10.5, 20.25, 90.75, 60.5}, {30, 10, 40, 40}},
        {"a part beside the clip", {10.5, 20.25, 40.5, 60.5}, {50, 10, 40, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordedPart recorded(FadingPictures::Kind::Coverage, -10, -10, 120, 100);  // covers the stage
        recorded.part.box = c.partBox;
        FadingPictures pictures;
        const CairoSurface target = backgroundTarget();
        FadingPictures::Slivers slivers;
        pictures.beginDraw(kStage);
        EXPECT_TRUE(paintWithin(pictures, target.get(), recorded, 1.0, c.clip, &slivers));
        pictures.endDraw();
        for (int y = 0; y < kStage.height; ++y) {
            for (int x = 0; x < kStage.width; ++x) {
                const bool inPart =
                    x >= c.partBox.x && x < c.partBox.right() && y >= c.partBox.y && y < c.partBox.bottom();
                const bool meetsClip =
                    x + 1 > c.clip.left && x < c.clip.right && y + 1 > c.clip.top && y < c.clip.bottom;
                const bool wholeInClip =
                    x >= c.clip.left && x + 1 <= c.clip.right && y >= c.clip.top && y + 1 <= c.clip.bottom;
                const int named =
                    static_cast<int>(std::count_if(slivers.begin(), slivers.end(), [&](const PixelBox& s) {
                        return x >= s.x && x < s.right() && y >= s.y && y < s.bottom();
                    }));
                ASSERT_EQ(named, inPart && meetsClip && !wholeInClip ? 1 : 0) << "pixel " << x << ", " << y;
                ASSERT_EQ(pixelOf(target.get(), x, y) != kBackground, inPart && wholeInClip)
                    << "pixel " << x << ", " << y;
            }
        }
    }
}

// Threads painting strips of one draw at once, each through a surface of its own over
// its rows as the renderer's are: every row of each picture drawn once, and the stage as
// one thread draws it directly.
TEST(FadingPictures, StripsPaintedByThreadsAtOnceShareThePictures) {
    cairo_matrix_t moved;
    cairo_matrix_init_translate(&moved, 25, 15);
    RecordedPart coverage(FadingPictures::Kind::Coverage, 3.5, 2.25, 70, 60);
    RecordedPart colours(FadingPictures::Kind::Colours, 20.75, 10.5, 60, 55);
    RecordedPart movedCoverage(FadingPictures::Kind::Coverage, 3.5, 2.25, 70, 60, moved);
    movedCoverage.part.key = coverage.part.key;
    const std::vector<const RecordedPart*> parts{&coverage, &colours, &movedCoverage};
    constexpr int kThreads = 4;
    constexpr int kStripRows = 5;
    FadingPictures pictures;
    for (const double alpha : {0.3, 0.6, 0.9}) {
        SCOPED_TRACE(alpha);
        const CairoSurface target = backgroundTarget();
        const CairoSurface expected = backgroundTarget();
        cairo_surface_flush(target.get());
        unsigned char* data = cairo_image_surface_get_data(target.get());
        const int stride = cairo_image_surface_get_stride(target.get());
        pictures.beginDraw(kStage);
        std::vector<std::thread> threads;
        std::atomic<int> painted{0};
        for (int thread = 0; thread < kThreads; ++thread) {
            threads.emplace_back([&, thread] {
                for (int top = thread * kStripRows; top < kStage.height; top += kThreads * kStripRows) {
                    const CairoSurface rows(cairo_image_surface_create_for_data(
                        data + static_cast<std::ptrdiff_t>(top) * stride, CAIRO_FORMAT_ARGB32, kStage.width,
                        kStripRows, stride));
                    cairo_surface_set_device_offset(rows.get(), 0, -top);
                    for (const RecordedPart* part : parts) {
                        painted += paintWithin(pictures, rows.get(), *part, alpha,
                                               {0, static_cast<double>(top), 100,
                                                static_cast<double>(top + kStripRows)})
                                       ? 1
                                       : 0;
                    }
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        pictures.endDraw();
        cairo_surface_mark_dirty(target.get());
        EXPECT_EQ(painted, static_cast<int>(parts.size()) * kStage.height / kStripRows);
        EXPECT_EQ(pictures.keptPictures(), parts.size());
        {
            const CairoContext cr(cairo_create(expected.get()));
            for (const RecordedPart* part : parts) {
                part->drawFaded(cr.get(), alpha);
            }
        }
        EXPECT_LE(largestDifference(target.get(), expected.get()), 1);
    }
    EXPECT_EQ(coverage.rowsDrawn(), rowsOf({2, 1, 73, 63}));
    EXPECT_EQ(colours.rowsDrawn(), rowsOf({19, 9, 63, 58}));
    EXPECT_EQ(movedCoverage.rowsDrawn(), rowsOf({27, 16, 73, 63}));
}

// Memory prepared ahead is touched on a thread of its own; the draws meanwhile leave
// their parts to the caller, and once it is touched the pictures go into it.
TEST(FadingPictures, UsesPreparedMemoryOnceItIsTouched) {
    const RecordedPart recorded(FadingPictures::Kind::Colours, 10.5, 5.5, 70, 60);
    FadingPictures pictures;
    pictures.prepare(kStage);
    bool kept = false;
    for (int draw = 0; draw < 1000 && !kept; ++draw) {
        const CairoSurface target = backgroundTarget();
        const CairoSurface expected = backgroundTarget();
        pictures.beginDraw(kStage);
        kept = paintWithin(pictures, target.get(), recorded, 0.5, {0, 0, 100, 80});
        pictures.endDraw();
        if (kept) {
            const CairoContext cr(cairo_create(expected.get()));
            recorded.drawFaded(cr.get(), 0.5);
            EXPECT_LE(largestDifference(target.get(), expected.get()), 1);
        } else {
            EXPECT_EQ(largestDifference(target.get(), expected.get()), 0) << "drawn while being touched";
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    EXPECT_TRUE(kept);
    EXPECT_EQ(recorded.drawn.size(), 1U);
    pictures.prepare(kStage);
    EXPECT_EQ(pictures.keptPictures(), 1U) << "memory large enough is kept, and the pictures in it";
    pictures.prepare({0, 0, 200, 80});
    EXPECT_EQ(pictures.keptPictures(), 0U) << "pictures in memory given back are let go";
}

// Once the memory made for the pictures is taken, the parts that come later are left to
// the caller; those that got one keep it.
TEST(FadingPictures, LeavesPartsToTheCallerOnceTheMemoryIsTaken) {
    // Each a picture of the whole stage, its colours four bytes a pixel: the memory
    // holds kMemoryBytesPerStagePixel / 4 of them.
    constexpr int kFitting = static_cast<int>(FadingPictures::kMemoryBytesPerStagePixel / 4);
    std::vector<std::unique_ptr<RecordedPart>> parts;
    for (int i = 0; i < kFitting + 2; ++i) {
        parts.push_back(std::make_unique<RecordedPart>(FadingPictures::Kind::Colours, 0, 0, 100, 80));
        parts.back()->part.box = {0, 0, 100, 80};
    }
    FadingPictures pictures;
    for (int draw = 0; draw < 2; ++draw) {
        SCOPED_TRACE(draw == 0 ? "first draw" : "second draw");
        const CairoSurface target = backgroundTarget();
        pictures.beginDraw(kStage);
        for (int i = 0; i < kFitting + 2; ++i) {
            const CairoSurface before = backgroundTarget();
            {
                const CairoContext cr(cairo_create(before.get()));
                cairo_set_source_surface(cr.get(), target.get(), 0, 0);
                cairo_paint(cr.get());
            }
            const bool painted = paintWithin(pictures, target.get(), *parts[static_cast<std::size_t>(i)], 0.3,
                                             {0, 0, 100, 80});
            EXPECT_EQ(painted, i < kFitting) << "part " << i;
            if (!painted) {
                EXPECT_EQ(largestDifference(target.get(), before.get()), 0) << "part " << i;
            }
        }
        pictures.endDraw();
        EXPECT_EQ(pictures.keptPictures(), static_cast<std::size_t>(kFitting));
        EXPECT_EQ(pictures.keptBytes(),
                  FadingPictures::kMemoryBytesPerStagePixel * kStage.width * kStage.height);
    }
    for (const auto& part : parts) {
        EXPECT_LE(part->drawn.size(), 1U);
    }
}

// ---- through the renderer ----------------------------------------------------------

constexpr int kBackdrop = 1;
constexpr int kFading = 2;
constexpr int kMask = 3;

player::GradientStop stop(double ratio, player::Rgba colour) {
    return {ratio, colour};
}

// Overlapping paths of every kind a fade keeps: a slanted linear gradient, a radial one,
// a translucent fill with a stroke, a wave of curves reaching across the stage and steps
// down it (paths long enough for strips to append only their part of them).
player::ShapeDef fadingShape() {
    player::ShapeDef shape;
    player::ShapePath linear;
    testing::addRectangle(linear.segments, 4.3, 6.7, 90, 60);
    linear.fill = player::FillStyle{};
    linear.fill->kind = player::FillStyle::Kind::LinearGradient;
    linear.fill->from = {10, 10};
    linear.fill->to = {80, 60};
    linear.fill->stops = {stop(0, {255, 40, 0, 255}), stop(0.6, {20, 200, 90, 200}),
                          stop(1, {0, 0, 255, 90})};
    shape.paths.push_back(linear);

    player::ShapePath radial;
    radial.segments.push_back(testing::moveTo(100, 45));
    for (int i = 1; i <= 8; ++i) {
        const double angle = i * std::acos(-1.0) / 4;
        const double middle = angle - std::acos(-1.0) / 8;
        radial.segments.push_back({player::PathSegment::Kind::CurveTo,
                                   {70 + 30 * std::cos(angle), 45 + 30 * std::sin(angle)},
                                   {70 + 32.5 * std::cos(middle), 45 + 32.5 * std::sin(middle)}});
    }
    radial.fill = player::FillStyle{};
    radial.fill->kind = player::FillStyle::Kind::RadialGradient;
    radial.fill->center = {65, 40};
    radial.fill->radius = 32;
    radial.fill->stops = {stop(0, {255, 255, 0, 255}), stop(1, {0, 120, 60, 60})};
    shape.paths.push_back(radial);

    player::ShapePath solid;
    testing::addRectangle(solid.segments, 20.5, 25.25, 55, 40);
    solid.fill = player::FillStyle{};
    solid.fill->color = {0, 128, 255, 150};
    solid.line = player::LineStyle{3.0, {30, 10, 60, 255}};
    shape.paths.push_back(solid);

    player::ShapePath wave;
    wave.segments.push_back(testing::moveTo(-5, 40));
    constexpr int kCurves = 24;
    const double step = 130.0 / kCurves;
    for (int i = 1; i <= kCurves; ++i) {
        wave.segments.push_back({player::PathSegment::Kind::CurveTo,
                                 {-5 + i * step, 40},
                                 {-5 + (i - 0.5) * step, i % 2 == 0 ? 20.0 : 60.0}});
    }
    wave.segments.push_back(testing::lineTo(125, 75));
    for (int i = kCurves - 1; i >= 0; --i) {
        wave.segments.push_back({player::PathSegment::Kind::CurveTo,
                                 {-5 + i * step, 75},
                                 {-5 + (i + 0.5) * step, i % 2 == 0 ? 85.0 : 65.0}});
    }
    wave.segments.push_back(testing::lineTo(-5, 40));
    wave.fill = player::FillStyle{};
    wave.fill->color = {250, 150, 20, 220};
    wave.line = player::LineStyle{1.5, {90, 0, 30, 200}};
    shape.paths.push_back(wave);

    // Steps of level and upright lines down the stage, closed by curves at its foot: a
    // strip above the foot that left the curves out would be filled by cairo's method
    // for level and upright lines, which shades the steps' edges otherwise.
    player::ShapePath steps;
    steps.segments.push_back(testing::moveTo(2.3, 10.6));
    for (int i = 0; i < 20; ++i) {
        steps.segments.push_back(testing::lineTo(2.3 + 5.7 * (i + 1), 10.6 + 3.1 * i));
        steps.segments.push_back(testing::lineTo(2.3 + 5.7 * (i + 1), 10.6 + 3.1 * (i + 1)));
    }
    steps.segments.push_back({player::PathSegment::Kind::CurveTo, {60, 86}, {110, 90}});
    steps.segments.push_back({player::PathSegment::Kind::CurveTo, {2.3, 10.6}, {0, 84}});
    steps.fill = player::FillStyle{};
    steps.fill->color = {120, 0, 200, 170};
    shape.paths.push_back(steps);

    // A frame of level and upright lines, battlements along its top and curves along its
    // foot: a strip between the two that left both out would hold a frame of level and
    // upright lines alone.
    player::ShapePath frame;
    frame.segments.push_back(testing::moveTo(2.3, 10.63));
    for (int i = 0; i < 10; ++i) {
        const double x = 2.3 + 11.4 * i;
        frame.segments.push_back(testing::lineTo(x, 4.63));
        frame.segments.push_back(testing::lineTo(x + 5.7, 4.63));
        frame.segments.push_back(testing::lineTo(x + 5.7, 10.63));
        frame.segments.push_back(testing::lineTo(x + 11.4, 10.63));
    }
    frame.segments.push_back(testing::lineTo(116.3, 70.37));
    frame.segments.push_back({player::PathSegment::Kind::CurveTo, {60, 80}, {100, 88}});
    frame.segments.push_back({player::PathSegment::Kind::CurveTo, {2.3, 70.37}, {10, 88}});
    frame.segments.push_back(testing::lineTo(2.3, 10.63));
    frame.fill = player::FillStyle{};
    frame.fill->color = {0, 90, 40, 230};
    shape.paths.push_back(frame);
    return shape;
}

Image drawnAt(const StageRenderer& renderer, const player::Stage& stage, double scale, double offsetX,
              double offsetY) {
    Image image;
    image.width = 300;
    image.height = 260;
    const CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height));
    {
        const CairoContext cr(cairo_create(surface.get()));
        renderer.draw(cr.get(), stage, scale, offsetX, offsetY);
    }
    cairo_surface_flush(surface.get());
    const auto* data = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface.get()));
    image.pixels.assign(data, data + static_cast<std::size_t>(image.width) * image.height);
    return image;
}

int largestDifference(const Image& one, const Image& other) {
    int largest = 0;
    for (std::size_t i = 0; i < one.pixels.size(); ++i) {
        for (unsigned shift = 0; shift < 32; shift += 8) {
            largest = std::max(largest, std::abs(static_cast<int>((one.pixels[i] >> shift) & 0xFFU) -
                                                 static_cast<int>((other.pixels[i] >> shift) & 0xFFU)));
        }
    }
    return largest;
}

// A shape fading in over a backdrop, drawn by three threads from kept pictures, must
// look as it does drawn directly, at every step, on and off the pixel grid, and under a
// mask (where it is drawn directly).
TEST(FadingPicturesInTheRenderer, AFadeLooksAsItDoesDrawnDirectly) {
    for (const bool masked : {false, true}) {
        SCOPED_TRACE(masked ? "under a mask" : "unmasked");
        testing::TestStage stage(120, 90);
        stage.add(kBackdrop, testing::filledRectangle(10, 5, 60, 70, testing::kBlue));
        stage.add(kFading, fadingShape());
        player::ShapeDef mask;
        mask.paths.push_back(testing::filledRectangle(15.5, 10.5, 90, 60, testing::kBlack).paths[0]);
        mask.paths[0].segments.push_back(testing::moveTo(60, 0));
        mask.paths[0].segments.push_back(testing::lineTo(110, 90));
        mask.paths[0].segments.push_back(testing::lineTo(10, 90));
        mask.paths[0].segments.push_back(testing::lineTo(60, 0));
        stage.add(kMask, mask);
        std::vector<player::FrameTag> tags{place(1, kBackdrop), place(3, kFading, {}, 0.0)};
        if (masked) {
            tags.push_back(place(2, kMask, {}, std::nullopt, 3));
        }
        stage.show(tags);
        stage.start();
        const StageRenderer kept(stage.movie(), RenderOptions{.keepPictures = true, .threads = 3});
        const StageRenderer direct(stage.movie(), RenderOptions{.keepPictures = false});
        const struct {
            double scale;
            double offsetX;
            double offsetY;
        } settings[] = {{2.0, 0.0, 0.0}, {1.5, 20.25, 3.5}};
        for (const auto& s : settings) {
            for (int step = 1; step <= 8; ++step) {
                const double alpha = step / 9.0;
                stage.at(3).setAlpha(alpha);
                const Image fromPictures =
                    drawnAt(kept, stage.player().stage(), s.scale, s.offsetX, s.offsetY);
                const Image expected = drawnAt(direct, stage.player().stage(), s.scale, s.offsetX, s.offsetY);
                EXPECT_LE(largestDifference(fromPictures, expected), 2)
                    << "scale " << s.scale << " at " << s.offsetX << ", " << s.offsetY << ", alpha " << alpha;
            }
        }
    }
}

}  // namespace
}  // namespace render
