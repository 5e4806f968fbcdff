// The kept picture of the stage must never show a stale area: every frame drawn by a
// renderer that keeps it must equal the same frame drawn by a renderer that has drawn
// nothing before (to within rounding), and a change must cost a redraw of no more than
// the area it touches.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <random>
#include <string>

#include "player/simple_button.hpp"
#include "player/text_field.hpp"
#include "render/cairo_handles.hpp"
#include "render/frame_changes.hpp"
#include "render/redraw_plan.hpp"
#include "test_stage.hpp"

namespace render {
namespace {

using testing::place;

constexpr int kRedSquare = 1;
constexpr int kBlueSquare = 2;
constexpr int kField = 3;
constexpr int kButton = 4;
constexpr int kClip = 5;
// Per channel, out of 255: the edge of a stage placed off the pixel grid is kept as
// alpha and composited, which rounds once more than a direct draw; so does the edge of
// a faded fill painted from its picture (its coverage is kept apart from its colour),
// and where two such edges cross, the two roundings add.
constexpr int kRounding = 2;

class KeptPicture : public ::testing::Test {
  protected:
    void SetUp() override {
        stage.add(kRedSquare, testing::filledRectangle(0, 0, 20, 20, testing::kRed));
        stage.add(kBlueSquare, testing::filledRectangle(0, 0, 20, 20, testing::kBlue));
        player::EditTextDef field;
        field.font = "Balloon XBd BT";
        field.size = 20;
        field.color = testing::kBlack;
        field.box = {0, 0, 60, 30};
        field.initialText = {{"1", "", ""}};
        stage.add(kField, field);
        player::ButtonDef button;
        button.records = {{kRedSquare, 1, {}, 1.0, true, false, false, true},
                          {kBlueSquare, 1, {}, 1.0, false, true, true, false}};
        stage.add(kButton, button);
        player::ClipDef clip;
        clip.frames = {
            player::FrameDef{{}, {place(1, kRedSquare), place(2, kBlueSquare, {1, 0, 0, 1, 10, 10})}}};
        stage.add(kClip, clip);
        stage.show({place(1, kRedSquare, player::Matrix::translation(5, 5)),
                    place(2, kField, player::Matrix::translation(30, 0)),
                    place(3, kButton, player::Matrix::translation(5, 40)),
                    place(4, kClip, player::Matrix::translation(60, 40)),
                    place(5, kRedSquare, {}, std::nullopt, 6),  // a mask over depth 6
                    place(6, kBlueSquare, player::Matrix::translation(10, 10)),
                    place(7, kBlueSquare, player::Matrix::translation(80, 5)),
                    place(8, kRedSquare, player::Matrix{2, 0, 0, 2, 50, 20}, 0.5),
                    place(9, kBlueSquare, player::Matrix{2, 0, 0, 2, 60, 30}, 0.3),
                    // Slanted edges across the stage: a redraw beside them must cut them
                    // as a draw of the whole stage does.
                    place(10, kRedSquare, player::Matrix{3.2, 2.1, -2.1, 3.2, 40, -20}, 0.7)});
        stage.start();
    }

    // Draws a few frames unchanged (by default `rhythm`), makes the change and draws
    // again; the result must be what a renderer drawing it first would draw.
    void expectFresh(const std::function<void()>& change, const char* what, int unchangedFrames = -1) {
        if (unchangedFrames < 0) {
            unchangedFrames = rhythm;
        }
        for (int frame = 0; frame < unchangedFrames; ++frame) {
            stage.render(2.0);
        }
        change();
        const Image kept = stage.render(2.0);
        const StageRenderer direct(stage.movie(), RenderOptions{.keepPictures = false});
        const Image expected = renderStage(direct, stage.player().stage(), 2.0);
        EXPECT_EQ(differingChannels(kept, expected), 0U) << what;
        lastDrawn = kept;
    }

    // Channels further apart than the rounding of compositing; every one when the sizes differ.
    static std::size_t differingChannels(const Image& one, const Image& other) {
        if (one.pixels.size() != other.pixels.size()) {
            return 4 * std::max(one.pixels.size(), other.pixels.size()) + 1;
        }
        std::size_t differing = 0;
        for (std::size_t i = 0; i < one.pixels.size(); ++i) {
            for (unsigned shift = 0; shift < 32; shift += 8) {
                const int a = static_cast<int>((one.pixels[i] >> shift) & 0xFFU);
                const int b = static_cast<int>((other.pixels[i] >> shift) & 0xFFU);
                differing += std::abs(a - b) > kRounding ? 1 : 0;
            }
        }
        return differing;
    }

    bool drawsAsLastTime(double scale = 2.0) {
        return stage.renderer().drawsAsLastTime(stage.player().stage(), scale);
    }

    player::DisplayObject& at(int depth) { return stage.at(depth); }

    void followEveryChange();

    testing::TestStage stage;
    Image lastDrawn;  // by the kept renderer, in the latest expectFresh
    int rhythm = 3;   // unchanged frames before each change
};

// Every kind of change, made to an object anywhere in the list, with everything else
// having drawn the same for a few draws or (in the base) for long.
TEST_F(KeptPicture, FollowsEveryChangeSoon) {
    followEveryChange();
}

TEST_F(KeptPicture, FollowsEveryChangeToWhatLongStayedTheSame) {
    rhythm = 13;
    followEveryChange();
}

void KeptPicture::followEveryChange() {
    expectFresh([] {}, "nothing changed");
    expectFresh([&] { at(1).setX(15); }, "moved");
    expectFresh([&] { at(1).setAlpha(0.5); }, "alpha");
    expectFresh([&] { at(1).setVisible(false); }, "hidden");
    expectFresh([&] { at(1).setVisible(true); }, "shown again");
    expectFresh([&] { dynamic_cast<player::TextField&>(at(2)).setText("2"); }, "text");
    expectFresh([&] { dynamic_cast<player::TextField&>(at(2)).setText("2\r3"); }, "paragraphs");
    expectFresh([&] { dynamic_cast<player::SimpleButton&>(at(3)).setState(player::ButtonState::Down); },
                "button");
    expectFresh([&] { at(4).setX(70); }, "clip moved");
    expectFresh([&] { dynamic_cast<player::MovieClip&>(at(4)).childAtDepth(2)->setY(0); }, "inside a clip");
    expectFresh([&] { dynamic_cast<player::MovieClip&>(at(4)).removeChildAt(1); }, "removed inside a clip");
    expectFresh([&] { at(5).setX(8); }, "mask moved");
    expectFresh([&] { at(6).setClipDepth(std::nullopt); }, "masked sibling");
    expectFresh([&] { at(5).setClipDepth(std::nullopt); }, "mask dropped");
    expectFresh([&] { stage.player().root()->removeChildAt(1); }, "bottom removed");
    expectFresh([&] { stage.player().root()->placeChild(1, stage.player().instantiate(kBlueSquare)); },
                "replaced by another character");
    expectFresh([&] { stage.player().root()->setY(3); }, "main timeline moved");
    expectFresh([&] { at(7).setX(60); }, "moved between kept runs");
    expectFresh([&] { at(9).setAlpha(0.6); }, "top");
    expectFresh([&] { at(1).setY(25); }, "under half-transparent runs");
}

// Draws onto a target larger than the stage, as a window with its stage off the corner.
Image drawnAt(const StageRenderer& renderer, const player::Stage& stage, double scale, double offsetX,
              double offsetY) {
    Image image;
    image.width = 300;
    image.height = 260;
    CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height));
    CairoContext cr(cairo_create(surface.get()));
    renderer.draw(cr.get(), stage, scale, offsetX, offsetY);
    cr.reset();
    cairo_surface_flush(surface.get());
    const auto* data = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface.get()));
    image.pixels.assign(data, data + static_cast<std::size_t>(image.width) * image.height);
    return image;
}

TEST_F(KeptPicture, FollowsTheScaleAndOffsetsOfEachDraw) {
    struct Settings {
        double scale;
        double offsetX;
        double offsetY;
    };
    const Settings settings[] = {{2.0, 0.0, 0.0},   {1.0, 0.0, 0.0},   {2.0, 37.0, 11.0}, {2.0, 37.0, 11.0},
                                 {1.5, 20.25, 3.5}, {1.5, 20.25, 3.5}, {2.0, -15.0, -9.0}};
    const StageRenderer direct(stage.movie(), RenderOptions{.keepPictures = false});
    for (const Settings& s : settings) {
        at(1).setX(at(1).x() + 1);  // something to redraw, also where the settings stay
        const Image kept = drawnAt(stage.renderer(), stage.player().stage(), s.scale, s.offsetX, s.offsetY);
        const Image expected = drawnAt(direct, stage.player().stage(), s.scale, s.offsetX, s.offsetY);
        EXPECT_EQ(differingChannels(kept, expected), 0U)
            << "scale " << s.scale << " at " << s.offsetX << ", " << s.offsetY;
    }
}

// A window prepares the renderer for its size when it opens and whenever it changes
// size; the pictures made ahead hold nothing, and those a draw then finds made for
// another size (the settled base and cover among them) must not show.
TEST_F(KeptPicture, DrawsRightAfterBeingPreparedForItsSizeOrAnother) {
    struct Step {
        const char* what;
        bool prepareOnly;
        double scale;
        double offsetX;
        double offsetY;
    };
    const Step steps[] = {
        {"prepared before the first draw", true, 2.0, 0.0, 0.0},
        {"drawn at the prepared size", false, 2.0, 0.0, 0.0},
        {"prepared again for the size it holds", true, 2.0, 0.0, 0.0},
        {"drawn on at that size", false, 2.0, 0.0, 0.0},
        {"prepared for a larger window", true, 2.5, 0.0, 0.0},
        {"drawn at the old size after all", false, 2.0, 0.0, 0.0},
        // Made larger and back to the size last drawn without a draw between (a
        // minimised window): the settings are the last draw's, the pictures new.
        {"prepared for a larger window", true, 2.5, 0.0, 0.0},
        {"prepared for the old size again", true, 2.0, 0.0, 0.0},
        {"drawn at the old size, pictures made anew", false, 2.0, 0.0, 0.0},
        {"prepared for a larger window again", true, 2.5, 0.0, 0.0},
        {"drawn at the larger size", false, 2.5, 0.0, 0.0},
        {"prepared off the pixel grid", true, 1.5, 20.25, 3.5},
        {"drawn off the pixel grid", false, 1.5, 20.25, 3.5},
        {"drawn at a size never prepared", false, 2.0, 37.0, 11.0},
    };
    const StageRenderer direct(stage.movie(), RenderOptions{.keepPictures = false});
    const player::Stage& shown = stage.player().stage();
    for (const Step& s : steps) {
        if (s.prepareOnly) {
            stage.renderer().prepare(stage.movie().width, stage.movie().height, s.scale, s.offsetX,
                                     s.offsetY);
            continue;
        }
        const auto expectFreshDraw = [&](const char* when) {
            const Image kept = drawnAt(stage.renderer(), shown, s.scale, s.offsetX, s.offsetY);
            const Image expected = drawnAt(direct, shown, s.scale, s.offsetX, s.offsetY);
            EXPECT_EQ(differingChannels(kept, expected), 0U) << s.what << ", " << when;
        };
        expectFreshDraw("first draw");
        at(1).setX(at(1).x() + 1);
        at(9).setX(at(9).x() + 1);
        expectFreshDraw("after a change");
        // Long enough unchanged for the base and the cover to be kept into the next step.
        for (int frame = 0; frame < 13; ++frame) {
            drawnAt(stage.renderer(), shown, s.scale, s.offsetX, s.offsetY);
        }
    }
}

// A front end that is told a draw would repeat the last one keeps showing that one, so
// a wrong "yes" leaves a stale frame on the screen and a wrong "no" costs a redraw.
TEST_F(KeptPicture, TellsWhetherADrawWouldRepeatTheLastOne) {
    EXPECT_FALSE(drawsAsLastTime()) << "nothing drawn yet";
    player::MovieClip& root = *stage.player().root();
    struct Case {
        const char* what;
        std::function<void()> change;
        bool repeats;
    };
    const Case cases[] = {
        {"nothing", [] {}, true},
        {"moved one twentieth of a pixel", [&] { at(1).setX(at(1).x() + 0.05); }, false},
        {"alpha", [&] { at(1).setAlpha(0.5); }, false},
        {"hidden", [&] { at(1).setVisible(false); }, false},
        {"moved while hidden", [&] { at(1).setX(30); }, true},
        {"shown again", [&] { at(1).setVisible(true); }, false},
        {"text", [&] { dynamic_cast<player::TextField&>(at(2)).setText("9"); }, false},
        {"the same text again", [&] { dynamic_cast<player::TextField&>(at(2)).setText("9"); }, true},
        {"button look",
         [&] { dynamic_cast<player::SimpleButton&>(at(3)).setState(player::ButtonState::Over); }, false},
        {"inside a clip", [&] { dynamic_cast<player::MovieClip&>(at(4)).childAtDepth(2)->setY(0); }, false},
        {"clip made transparent", [&] { at(4).setAlpha(0.0); }, false},
        {"inside a transparent clip",
         [&] { dynamic_cast<player::MovieClip&>(at(4)).childAtDepth(2)->setY(5); }, true},
        {"mask moved", [&] { at(5).setY(3); }, false},
        {"off the stage", [&] { at(7).setX(500); }, false},
        {"about off the stage", [&] { at(7).setY(40); }, true},
        {"another character at a depth", [&] { root.placeChild(1, stage.player().instantiate(kBlueSquare)); },
         false},
        {"removed", [&] { root.removeChildAt(9); }, false},
        {"main timeline moved", [&] { root.setY(3); }, false},
    };
    for (const Case& c : cases) {
        stage.render(2.0);
        c.change();
        EXPECT_EQ(drawsAsLastTime(), c.repeats) << c.what;
    }
    stage.render(2.0);
    EXPECT_TRUE(drawsAsLastTime(2.0));
    EXPECT_FALSE(drawsAsLastTime(1.0)) << "another scale";
    EXPECT_FALSE(stage.renderer().drawsAsLastTime(stage.player().stage(), 2.0, 1.0, 0.0)) << "another offset";
}

// Changes in every order and rhythm: any of them to any object (masks made and dropped
// over any run of siblings, objects placed and removed), with 0 to 3 or 13 unchanged
// frames between them so that pictures are kept and given up at every point.
TEST_F(KeptPicture, FollowsRandomChangesInAnyRhythm) {
    std::minstd_rand random(12345);
    const auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    player::MovieClip& root = *stage.player().root();
    int repeats = 0;
    for (int step = 0; step < 400; ++step) {
        const int depth = 1 + below(9);
        player::DisplayObject* object = root.childAtDepth(depth);
        if (object == nullptr) {
            root.placeChild(depth, stage.player().instantiate(1 + below(5)));
        } else {
            switch (below(8)) {
                case 0:
                    object->setX(below(200) - 50);
                    break;
                case 1:
                    object->setY(below(200) - 50);
                    break;
                case 2:
                    object->setAlpha(below(3) * 0.5);
                    break;
                case 3:
                    object->setVisible(below(2) == 0);
                    break;
                case 4:
                    object->setClipDepth(below(2) == 0 ? std::optional<int>(depth + 1 + below(3))
                                                       : std::nullopt);
                    break;
                case 5:
                    if (auto* field = dynamic_cast<player::TextField*>(object)) {
                        field->setText(std::to_string(below(3)));
                    } else if (auto* button = dynamic_cast<player::SimpleButton*>(object)) {
                        button->setState(static_cast<player::ButtonState>(below(3)));
                    } else if (auto* clip = dynamic_cast<player::MovieClip*>(object)) {
                        if (player::DisplayObject* inner = clip->childAtDepth(1 + below(2))) {
                            inner->setX(below(40));
                        }
                    }
                    break;
                case 6:
                    root.removeChildAt(depth);
                    break;
                default:
                    break;
            }
        }
        if (step > 0 && drawsAsLastTime()) {
            ++repeats;
            const StageRenderer fresh(stage.movie());
            ASSERT_EQ(differingChannels(renderStage(fresh, stage.player().stage(), 2.0), lastDrawn), 0U)
                << "said to repeat the last draw at step " << step;
        }
        const int rhythms[] = {0, 1, 2, 3, 13};
        expectFresh([] {}, "after a random change", rhythms[below(5)]);
        if (HasFailure()) {
            FAIL() << "at step " << step;
        }
    }
    EXPECT_GT(repeats, 20) << "the changes that change nothing were seen as such";
}

}  // namespace

void PrintTo(const PixelBox& box, std::ostream* out) {
    *out << box.width << "x" << box.height << " at " << box.x << "," << box.y;
}

namespace {

// A long outline across the stage is drawn by each strip without the runs of it that
// stay above or below the strip's rows: the pixels must be those of the whole outline,
// for curves, for an outline of only level and upright lines (which cairo shades by
// another method, so it is never cut) and for strokes.
TEST(StripsOfAPicture, DrawLongOutlinesAsTheWholeOutline) {
    testing::TestStage stage(100, 120);
    player::ShapePath wave;  // a zig-zag of curves down the stage and back up
    wave.segments.push_back(testing::moveTo(5, 2));
    for (int i = 1; i <= 60; ++i) {
        const double y = 2.0 + i * 1.9;
        wave.segments.push_back(
            {player::PathSegment::Kind::CurveTo, {i % 2 == 0 ? 5.0 : 45.0, y}, {25.0, y - 3.0}});
    }
    for (int i = 59; i >= 0; --i) {
        wave.segments.push_back(testing::lineTo(i % 2 == 0 ? 52.0 : 90.0, 2.0 + i * 1.9 + 0.7));
    }
    wave.fill = player::FillStyle{};
    wave.fill->color = {20, 120, 200, 255};
    wave.line = player::LineStyle{1.5, {10, 10, 10, 200}};
    player::ShapePath stairs;  // level and upright lines only
    stairs.segments.push_back(testing::moveTo(60.25, 3.5));
    for (int i = 1; i <= 40; ++i) {
        const double y = 3.5 + i * 2.8;
        stairs.segments.push_back(testing::lineTo(60.25 + (i % 2) * 7.5, y - 2.8));
        stairs.segments.push_back(testing::lineTo(60.25 + (i % 2) * 7.5, y));
    }
    stairs.segments.push_back(testing::lineTo(98.5, 115.5));
    stairs.segments.push_back(testing::lineTo(98.5, 3.5));
    stairs.fill = player::FillStyle{};
    stairs.fill->color = {200, 60, 20, 255};
    stage.add(kRedSquare, player::ShapeDef{{wave, stairs}});
    stage.show({place(1, kRedSquare, player::Matrix{1.0, 0.0, 0.0, 1.0, 0.3, 0.6})});
    stage.start();
    const StageRenderer inStrips(stage.movie(), RenderOptions{.keepPictures = true, .threads = 3});
    const StageRenderer whole(stage.movie(), RenderOptions{.keepPictures = false});
    for (const double scale : {2.0, 3.0}) {
        const Image cut = renderStage(inStrips, stage.player().stage(), scale);
        const Image expected = renderStage(whole, stage.player().stage(), scale);
        EXPECT_EQ(cut.pixels, expected.pixels) << "scale " << scale;
    }
}

// Units are known by their objects: what happens to one object costs a redraw of its
// own area only, wherever it stands in the list and whatever is placed or removed below.
TEST(FrameChanges, AChangeCostsOnlyTheAreaItTouches) {
    testing::TestStage stage(200, 200);
    stage.add(kRedSquare, testing::filledRectangle(0, 0, 20, 20, testing::kRed));
    stage.show({place(2, kRedSquare, player::Matrix::translation(10, 10)),
                place(4, kRedSquare, player::Matrix::translation(100, 10)),
                place(6, kRedSquare, player::Matrix::translation(10, 150)),
                place(8, kRedSquare, player::Matrix::translation(150, 150))});
    stage.start();
    player::MovieClip& root = *stage.player().root();
    Painters painters(stage.movie());
    FrameRecord before;
    FrameRecord now;
    FrameChanges changes;
    std::vector<PixelBox> areas;
    const FrameKey key{2.0, 0.0, 0.0, 200.0, 200.0};
    const PixelBox wholeStage{0, 0, 400, 400};
    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<PixelBox> redrawn;  // rows at scale 2, two pixels of slack around each square
    };
    const Case cases[] = {
        {"nothing", [] {}, {}},
        {"one square moved a little", [&] { stage.at(4).setY(14); }, {{0, 18, 400, 52}}},
        {"placed at the bottom",
         [&] { root.placeChild(1, stage.player().instantiate(kRedSquare)); },
         {{0, 0, 400, 42}}},
        {"removed in the middle", [&] { root.removeChildAt(6); }, {{0, 298, 400, 44}}},
        {"moved far: where it was and where it is",
         [&] { stage.at(8).setY(10); },
         {{0, 18, 400, 44}, {0, 298, 400, 44}}},
        {"hidden", [&] { stage.at(2).setVisible(false); }, {{0, 18, 400, 44}}},
        {"changed while hidden", [&] { stage.at(2).setY(100); }, {}},
        {"main timeline moved", [&] { root.setX(1); }, {wholeStage}},
    };
    before.record(stage.player().stage(), key, painters);
    for (const Case& c : cases) {
        c.change();
        now.record(stage.player().stage(), key, painters);
        compareFrames(now, before, changes);
        planRedraw(changes, wholeStage, areas);
        EXPECT_EQ(areas, c.redrawn) << c.what;
        std::swap(now, before);
    }
    now.record(stage.player().stage(), {1.0, 0.0, 0.0, 200.0, 200.0}, painters);
    compareFrames(now, before, changes);
    EXPECT_TRUE(changes.everything) << "another scale";
}

// The cover is the longest run of settled units; one chosen while only the top of a
// screen had settled gives way to the longer run once the rest settles, and is then
// kept, not drawn again each frame.
TEST(CoverPlan, GivesWayToARunTwiceAsLongOnceItSettles) {
    testing::TestStage stage(200, 200);
    stage.add(kRedSquare, testing::filledRectangle(0, 0, 20, 20, testing::kRed));
    std::vector<player::FrameTag> squares;
    for (int depth = 1; depth <= 6; ++depth) {
        squares.push_back(place(depth, kRedSquare, player::Matrix::translation(30.0 * depth, 10)));
    }
    stage.show(squares);
    stage.start();
    Painters painters(stage.movie());
    FrameRecord before;
    FrameRecord now;
    FrameChanges changes;
    CoverPlan cover;
    const FrameKey key{1.0, 0.0, 0.0, 200.0, 200.0};
    int frame = 0;
    CoverPlan::Run run;
    // Draws `frames` frames, moving the squares at depths 1 to `lastMoving` each frame.
    const auto play = [&](int frames, int lastMoving) {
        for (int i = 0; i < frames; ++i, ++frame) {
            for (int depth = 1; depth <= lastMoving; ++depth) {
                stage.at(depth).setY(frame % 2 == 0 ? 10 : 12);
            }
            now.record(stage.player().stage(), key, painters);
            compareFrames(now, before, changes);
            run = cover.plan(now, changes, true, 0);
            std::swap(now, before);
        }
    };
    play(30, 4);  // only the top two settle
    EXPECT_EQ(run.first, 4U);
    EXPECT_EQ(run.last, 6U);
    EXPECT_FALSE(run.anew);
    play(30, 1);  // all but the bottom one settle: five units, over twice two
    EXPECT_EQ(run.first, 1U);
    EXPECT_EQ(run.last, 6U);
    EXPECT_FALSE(run.anew) << "chosen once, then kept";
}

// Whole rows, so that no side of a clip cuts a shape within a row: cairo would draw the
// pixels beside it a little differently from a draw of the whole stage.
TEST(RedrawPlan, RedrawsWholeRowsMergedWhereOneBandCostsLittleMore) {
    const PixelBox stage{0, 0, 400, 400};
    struct Case {
        const char* what;
        std::vector<DeviceBox> changed;
        std::vector<PixelBox> redrawn;
    };
    const Case cases[] = {
        {"rounded out to whole rows", {{10.5, 20.2, 30.1, 40.9}}, {{0, 20, 400, 21}}},
        {"cut to the stage", {{-10, -10, 30, 30}, {390, 395, 420, 500}}, {{0, 0, 400, 30}, {0, 395, 400, 5}}},
        {"outside the stage", {{500, 100, 600, 200}, {100, 500, 200, 600}}, {}},
        {"side by side", {{0, 0, 50, 100}, {300, 0, 350, 100}}, {{0, 0, 400, 100}}},
        {"overlapping rows", {{0, 0, 100, 100}, {50, 50, 150, 150}}, {{0, 0, 400, 150}}},
        {"rows close together", {{0, 0, 50, 50}, {0, 60, 50, 110}}, {{0, 0, 400, 110}}},
        {"rows far apart", {{0, 0, 50, 50}, {300, 300, 350, 350}}, {{0, 0, 400, 50}, {0, 300, 400, 50}}},
        {"a merge that reaches a third",
         {{0, 0, 10, 50}, {0, 100, 10, 150}, {0, 45, 10, 105}},
         {{0, 0, 400, 150}}},
        {"most of the stage", {{0, 0, 10, 300}}, {stage}},
    };
    std::vector<PixelBox> areas;
    for (const Case& c : cases) {
        planRedraw(FrameChanges{false, c.changed}, stage, areas);
        EXPECT_EQ(areas, c.redrawn) << c.what;
    }
    planRedraw(FrameChanges{true, {}}, stage, areas);
    EXPECT_EQ(areas, std::vector<PixelBox>{stage}) << "everything";
}

}  // namespace
}  // namespace render
