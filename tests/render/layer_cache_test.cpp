// The kept pictures of unchanging runs of the display list must never show a stale
// frame: every frame drawn by a renderer that keeps them must equal the same frame drawn
// by a renderer that has drawn nothing before (to within the rounding of compositing a
// half-transparent run as one picture).

#include "render/layer_cache.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>

#include "player/simple_button.hpp"
#include "player/text_field.hpp"
#include "test_stage.hpp"

namespace render {
namespace {

using testing::place;

constexpr int kRedSquare = 1;
constexpr int kBlueSquare = 2;
constexpr int kField = 3;
constexpr int kButton = 4;
constexpr int kClip = 5;
constexpr int kRounding = 2;  // per channel, out of 255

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
                    place(9, kBlueSquare, player::Matrix{2, 0, 0, 2, 60, 30}, 0.3)});
        stage.start();
    }

    // Draws a few frames unchanged (three: enough for the picture to be kept), makes the
    // change and draws again; the result must be what a renderer drawing it first would draw.
    void expectFresh(const std::function<void()>& change, const char* what, int unchangedFrames = 3) {
        for (int frame = 0; frame < unchangedFrames; ++frame) {
            stage.render(2.0);
        }
        change();
        const Image kept = stage.render(2.0);
        const StageRenderer fresh(stage.movie());
        const Image expected = renderStage(fresh, stage.player().stage(), 2.0);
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

    testing::TestStage stage;
    Image lastDrawn;  // by the kept renderer, in the latest expectFresh
};

TEST_F(KeptPicture, FollowsEveryChangeAtTheBottomOfTheList) {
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

TEST_F(KeptPicture, FollowsTheScaleAndOffsetsOfEachDraw) {
    for (int frame = 0; frame < 3; ++frame) {
        stage.render(2.0);
    }
    const Image atOne = stage.render(1.0);
    const StageRenderer fresh(stage.movie());
    EXPECT_EQ(atOne.pixels, renderStage(fresh, stage.player().stage(), 1.0).pixels);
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
// over any run of siblings, objects placed and removed), with 0 to 3 unchanged frames
// between them so that pictures are kept and given up at every point.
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
        expectFresh([] {}, "after a random change", below(4));
        if (HasFailure()) {
            FAIL() << "at step " << step;
        }
    }
    EXPECT_GT(repeats, 20) << "the changes that change nothing were seen as such";
}

// A unit that changes every few frames would have its neighbours' pictures cut and joined
// again around it each time (the arrows under a driver's thumb, below the trees); once it
// has shown that it keeps changing, it stays out and the pictures around it are kept.
TEST(LayerCacheBands, AUnitThatKeepsChangingStopsCostingItsNeighboursTheirPictures) {
    testing::TestStage stage;
    stage.add(kRedSquare, testing::filledRectangle(0, 0, 20, 20, testing::kRed));
    stage.show({place(1, kRedSquare), place(2, kRedSquare), place(3, kRedSquare), place(4, kRedSquare),
                place(5, kRedSquare)});
    stage.start();
    const player::MovieClip& root = *stage.player().root();
    LayerCache layers;
    int picturesDrawnLate = 0;
    for (int frame = 0; frame < 120; ++frame) {
        if (frame % 6 == 0) {
            stage.at(3).setX(frame % 12 == 0 ? 10 : 20);
        }
        layers.begin({1.0, 0.0, 0.0, 100.0, 80.0});
        layers.addHolder(stage.player().stage());
        layers.addHolder(root);
        for (auto it = root.children().begin(); it != root.children().end(); ++it) {
            layers.addUnit(it, std::next(it), true);
        }
        layers.plan(true);
        for (Band& band : layers.bands()) {
            picturesDrawnLate += band.needsDrawing && frame >= 60 ? 1 : 0;
            band.usable = true;  // as if drawn
        }
    }
    EXPECT_EQ(picturesDrawnLate, 0);
}

}  // namespace
}  // namespace render
