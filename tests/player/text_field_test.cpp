/*
 * Checks a text field built over a hand-made movie: reading its text joins paragraphs with
 * carriage returns and setting it splits them again, a link is found by the line a point falls in,
 * and its box is both what it draws and where it is hit.
 */
#include "player/text_field.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "test_movie.hpp"

namespace player {
namespace {

class TextFieldTest : public ::testing::Test {
  protected:
    void SetUp() override {
        movie.start();
        def->box = {10, 20, 100, 50};
        def->size = 10;
        def->leading = 3;
        def->initialText = {{"Hecho por", "", ""}, {"nosotros", "https://example.org/", "_blank"}};
        // The movie must be started first, since the field takes the player that start() creates.
        field = std::make_shared<TextField>(*movie.player, def);
    }

    testing::TestMovie movie;
    std::shared_ptr<EditTextDef> def = std::make_shared<EditTextDef>();
    std::shared_ptr<TextField> field;
};

TEST_F(TextFieldTest, TextJoinsParagraphsAndSettingItSplitsThem) {
    EXPECT_EQ(field->text(), "Hecho por\rnosotros");
    field->setText("30");
    EXPECT_EQ(field->text(), "30");
    ASSERT_EQ(field->paragraphs().size(), 1u);
    EXPECT_TRUE(field->paragraphs()[0].url.empty());
    // Each of "\n", "\r\n" and "\r" comes back as a single "\r", the trailing one included.
    field->setText("a\nb\r\nc\r");
    EXPECT_EQ(field->text(), "a\rb\rc\r");
    field->setText("");
    EXPECT_EQ(field->text(), "");
}

TEST_F(TextFieldTest, LinkAtFindsTheParagraphOfTheLine) {
    // Lines are 10 × 1.2 + 3 = 15 pixels high from the top of the box.
    EXPECT_EQ(field->linkAt({15, 25}), nullptr);
    // y 40 is 20 below the box top at 20, so it falls in the second line (15 to 30 from the top),
    // the linked paragraph.
    const Paragraph* link = field->linkAt({15, 40});
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->url, "https://example.org/");
    EXPECT_EQ(field->linkAt({15, 55}), nullptr);  // below the last line
    EXPECT_EQ(field->linkAt({5, 40}), nullptr);   // beside the box
    // A NaN coordinate fails every comparison, so no line is found.
    EXPECT_EQ(field->linkAt({std::nan(""), 40}), nullptr);
}

TEST_F(TextFieldTest, TheBoxIsWhatItDrawsAndWhereItIsHit) {
    EXPECT_TRUE(field->containsLocalPoint({10, 20}));
    // The box spans x 10 to 110, so its corner is inside and 111 is not.
    EXPECT_FALSE(field->containsLocalPoint({111, 20}));
    // Moving by 5 shifts x from 10 to 15 and leaves the height of 50 unchanged.
    const auto bounds = field->boundsThrough(Matrix::translation(5, 5));
    ASSERT_TRUE(bounds);
    EXPECT_DOUBLE_EQ(bounds->x, 15);
    EXPECT_DOUBLE_EQ(bounds->height, 50);
}

}  // namespace
}  // namespace player
