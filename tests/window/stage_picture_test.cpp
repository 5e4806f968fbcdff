/*
 * Tests recordStagePicture, which writes a record of a stage that compares equal to an earlier one
 * unless what would be drawn has changed. The fixture builds one stage, records it in before_, and
 * each test changes something and calls pictureChanged, which records again and compares. The
 * cases show that changes inside a fully transparent clip are left out, while position, alpha,
 * visibility, button state, text, masks and replacing the object at a depth are all recorded.
 */
#include "app/window/stage_picture.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "player/clock.hpp"
#include "player/player.hpp"
#include "player/simple_button.hpp"
#include "player/text_field.hpp"

namespace app::window {
namespace {

// Character ids in smallMovie's table; the two squares differ only in colour.
constexpr player::CharacterId kSquare = 1;
constexpr player::CharacterId kButton = 2;
constexpr player::CharacterId kField = 3;
constexpr player::CharacterId kOtherSquare = 4;

// A closed 10 × 10 square path filled with the given colour.
player::ShapeDef square(player::Rgba color) {
    player::ShapePath path;
    path.fill = player::FillStyle{};
    path.fill->color = color;
    using Kind = player::PathSegment::Kind;
    path.segments = {{Kind::MoveTo, {0, 0}, {}},
                     {Kind::LineTo, {10, 0}, {}},
                     {Kind::LineTo, {10, 10}, {}},
                     {Kind::LineTo, {0, 10}, {}},
                     {Kind::LineTo, {0, 0}, {}}};
    return {{path}};
}

std::shared_ptr<const player::MovieDef> smallMovie() {
    auto movie = std::make_shared<player::MovieDef>();
    movie->mainTimeline.frames.resize(1);
    movie->characters[kSquare] = square({255, 0, 0, 255});
    movie->characters[kOtherSquare] = square({0, 0, 255, 255});
    player::ButtonDef button;
    button.records.push_back({kSquare, 1, {}, 1.0, true, false, false, true});
    button.records.push_back({kOtherSquare, 2, {}, 1.0, false, true, true, false});
    movie->characters[kButton] = button;
    player::EditTextDef field;
    // The field starts with "7", so setting "8" later is a real change of text.
    field.initialText = {{"7", "", ""}};
    movie->characters[kField] = field;
    return movie;
}

// A stage holding a square, a button, a text field, a mask and a clip that can't be
// seen (alpha 0) with a square inside, as the title screen holds the intro's clips.
class StagePictureTest : public testing::Test {
  protected:
    // clock_ is declared before player_, so it is already built when player_ takes it here.
    StagePictureTest() : player_(smallMovie(), player::ClassRegistry{}, clock_) {
        player::Stage& stage = player_.stage();
        square_ = player_.instantiate(kSquare);
        button_ = std::static_pointer_cast<player::SimpleButton>(player_.instantiate(kButton));
        field_ = std::static_pointer_cast<player::TextField>(player_.instantiate(kField));
        // The mask has alpha 0 and clips through depth 6, so the mask test can show that a mask is
        // recorded even though it is not seen itself.
        mask_ = player_.instantiate(kSquare);
        mask_->setAlpha(0.0);
        mask_->setClipDepth(6);
        // A clip with alpha 0 holding a square; nothing inside it may count until its alpha rises.
        hidden_ = std::make_shared<player::Sprite>(player_);
        hidden_->setAlpha(0.0);
        hiddenSquare_ = player_.instantiate(kSquare);
        hidden_->placeChild(1, hiddenSquare_);
        stage.placeChild(1, square_);
        stage.placeChild(2, button_);
        stage.placeChild(3, field_);
        stage.placeChild(4, hidden_);
        stage.placeChild(5, mask_);
        stage.placeChild(6, player_.instantiate(kOtherSquare));
        // The baseline every test compares with.
        recordStagePicture(stage, before_);
    }

    // Records afresh on each call, so a test can check several changes in turn against the same
    // baseline.
    bool pictureChanged() {
        StagePicture after;
        recordStagePicture(player_.stage(), after);
        return after != before_;
    }

    player::VirtualClock clock_;
    player::Player player_;
    player::DisplayObjectPtr square_;
    std::shared_ptr<player::SimpleButton> button_;
    std::shared_ptr<player::TextField> field_;
    player::DisplayObjectPtr mask_;
    std::shared_ptr<player::Sprite> hidden_;
    player::DisplayObjectPtr hiddenSquare_;
    StagePicture before_;
};

TEST_F(StagePictureTest, AnUntouchedStageRecordsTheSame) {
    EXPECT_FALSE(pictureChanged());
}

TEST_F(StagePictureTest, WhatCannotBeSeenMayChange) {
    hiddenSquare_->setX(50.0);
    hidden_->placeChild(2, player_.instantiate(kOtherSquare));
    EXPECT_FALSE(pictureChanged());
}

TEST_F(StagePictureTest, AMovedSquareChangesThePicture) {
    // The smallest shift the comparison has to catch.
    square_->setX(0.05);  // one twip
    EXPECT_TRUE(pictureChanged());
}

TEST_F(StagePictureTest, AnAlphaOrVisibilityChangeChangesThePicture) {
    square_->setAlpha(0.5);
    EXPECT_TRUE(pictureChanged());
    // Setting the alpha back to 1.0 compares equal again, so the record holds the values shown,
    // not a count of changes.
    square_->setAlpha(1.0);
    EXPECT_FALSE(pictureChanged());
    square_->setVisible(false);
    EXPECT_TRUE(pictureChanged());
    square_->setVisible(true);
    // At alpha 0.01 the clip is seen, so the square moved and the square added inside it now
    // count.
    hidden_->setAlpha(0.01);  // the clip comes into sight
    EXPECT_TRUE(pictureChanged());
}

TEST_F(StagePictureTest, AButtonsLookChangesThePicture) {
    button_->setState(player::ButtonState::Over);
    EXPECT_TRUE(pictureChanged());
}

TEST_F(StagePictureTest, ANewTextChangesThePicture) {
    field_->setText("8");
    EXPECT_TRUE(pictureChanged());
}

TEST_F(StagePictureTest, AMaskCountsWhateverItsAlpha) {
    mask_->setY(3.0);
    EXPECT_TRUE(pictureChanged());
}

TEST_F(StagePictureTest, AnObjectPutInTheSamePlaceAsAnotherChangesThePicture) {
    // Another character placed at an occupied depth changes the record, and so does emptying that
    // depth.
    player_.stage().placeChild(1, player_.instantiate(kOtherSquare));
    EXPECT_TRUE(pictureChanged());
    player_.stage().removeChildAt(1);
    EXPECT_TRUE(pictureChanged());
}

}  // namespace
}  // namespace app::window
