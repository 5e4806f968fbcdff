/*
 * Sends presses, moves and lifts to the player and checks which display object is hit, which mouse
 * events reach which listeners, how buttons change state and when text links open. The fixture
 * builds one main frame of squares, buttons, a masked clip, a decoration clip and a text field at
 * fixed offsets. It then starts the movie and binds one Recorder to every named child, the root
 * and the stage. Each logged line reads event type, listening object, then target, so the bubbling
 * path shows directly. hitName calls interactiveObjectAt on the stage without sending any event.
 */
#include "player/pointer_input.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "player/simple_button.hpp"
#include "test_movie.hpp"

namespace player {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

using testing::place;
using testing::rectangleShape;
using testing::TestMovie;
using Log = std::vector<std::string>;

// One up flag fills ButtonRecord's three shown-state flags at once, and hit fills the last flag,
// the hit state. Alpha stays 1.
ButtonRecord record(CharacterId character, int depth, bool up, bool hit, Matrix matrix = Matrix::identity()) {
    return ButtonRecord{character, depth, matrix, 1.0, up, up, up, hit};
}

// Names a dispatcher for the log: something that is not a display object gives ?, the stage gives
// stage, and an unnamed display object is reported as root, since every other watched object is
// placed with a name.
std::string nameOf(EventDispatcher* dispatcher) {
    auto* object = dynamic_cast<DisplayObject*>(dispatcher);
    if (object == nullptr) {
        return "?";
    }
    if (object->kind() == DisplayKind::Stage) {
        return "stage";
    }
    return object->name().empty() ? "root" : object->name();
}

struct Recorder {
    Log* log;
    // One Recorder is bound to every watched object and appends to the fixture's shared log.
    void onMouse(MouseEvent& event) {
        log->push_back(event.type() + " " + nameOf(event.currentTarget()) + " <- " + nameOf(event.target()));
    }
};

class PointerInputTest : public ::testing::Test {
  protected:
    PointerInputTest() {
        auto& chars = movie.movie->characters;
        // The squares are 1 at 0..40, 11 at 0..100 and 14 at 200..240, on both axes.
        chars[1] = rectangleShape(0, 0, 40, 40);
        chars[11] = rectangleShape(0, 0, 100, 100);
        chars[14] = rectangleShape(200, 0, 40, 40);
        ButtonDef plain;
        plain.records = {record(1, 1, true, true)};
        chars[10] = plain;
        // A button whose hit state holds another button: that one counts with its up
        // state (0..40), not with its own hit state (200..240).
        ButtonDef nested;
        nested.records = {record(1, 1, true, false), record(14, 2, false, true)};
        chars[13] = nested;
        ButtonDef outer;
        outer.records = {record(13, 1, false, true)};
        chars[12] = outer;
        // A clip whose button shows only through a mask.
        ClipDef masked;
        masked.frames.resize(1);
        PlaceTag mask = place(1, 1, "mask");
        // clipDepth 3 turns the depth-1 square into a mask over the depths above it up to 3. Here
        // that is the button at depth 2, which sits at x 20..60 inside the clip.
        mask.clipDepth = 3;
        masked.frames[0].tags = {mask, place(2, 10, "maskedButton", Matrix::translation(20, 0))};
        chars[20] = masked;
        ClipDef decoration;
        decoration.frames.resize(1);
        decoration.frames[0].tags = {place(1, 1)};
        chars[21] = decoration;
        EditTextDef credits;
        credits.box = {0, 0, 100, 40};
        credits.size = 10;
        // The box is 100 by 40 with size 10 text. The second paragraph carries a link and a
        // target.
        credits.initialText = {{"first", "", ""}, {"credits", "https://example.org/", "_blank"}};
        chars[15] = credits;

        // The offsets put b1 at 100..140 by 100..140, b2 at 200..240 by 100..140, b3 at 120..160
        // by 150..190 and b1top at 100..140 by 160..200. The masked clip sits at y 300, deco
        // covers 250..290 by 300..340, and credits starts at y 400.
        movie.mainFrame(1).tags = {
            place(1, 11, "background"),
            place(2, 10, "b1", Matrix::translation(100, 100)),
            place(3, 10, "b2", Matrix::translation(200, 100)),
            place(4, 10, "b3", Matrix::translation(120, 150)),
            place(5, 12, "outer", Matrix::translation(0, 200)),
            place(6, 20, "maskedClip", Matrix::translation(0, 300)),
            place(7, 21, "deco", Matrix::translation(250, 300)),
            place(8, 15, "credits", Matrix::translation(0, 400)),
            place(9, 10, "b1top", Matrix::translation(100, 160)),
        };
        movie.start();
        // The link opener is set after start() and before any pointer input.
        movie.player->setLinkOpener(&links);
        watch(root());
        watch(movie.player->stage());
        // background is not watched; as a drawing straight in the root, its hits answer as the
        // root.
        for (const char* name : {"b1", "b2", "b3", "outer", "maskedClip", "deco", "credits", "b1top"}) {
            watch(*root().childByName(name));
        }
    }

    MovieClip& root() { return *movie.player->root(); }
    SimpleButton& button(const char* name) { return static_cast<SimpleButton&>(*root().childByName(name)); }
    void watch(DisplayObject& object) {
        for (const char* type : {MouseEvent::MOUSE_DOWN, MouseEvent::MOUSE_UP, MouseEvent::CLICK}) {
            object.addEventListener(type, bindListener(&recorder, &Recorder::onMouse, "onMouse"));
        }
    }
    std::string hitName(double x, double y) {
        const auto hit = interactiveObjectAt(movie.player->stage(), {x, y});
        return hit ? nameOf(hit.get()) : "nothing";
    }
    Player& p() { return *movie.player; }

    TestMovie movie;
    testing::RecordingLinks links;
    Log log;
    Recorder recorder{&log};
};

TEST_F(PointerInputTest, EventsGoToTheTargetAndBubbleUpToTheStage) {
    // (110,110) and (111,112) both lie in b1, so the lift lands over the pressed object and a
    // click follows. Each event reaches the target, then the root, then the stage, and CLICK comes
    // after MOUSE_UP.
    p().pointerDown(0, 110, 110);
    p().pointerUp(0, 111, 112);
    EXPECT_EQ(log, (Log{"mouseDown b1 <- b1", "mouseDown root <- b1", "mouseDown stage <- b1",
                        "mouseUp b1 <- b1", "mouseUp root <- b1", "mouseUp stage <- b1", "click b1 <- b1",
                        "click root <- b1", "click stage <- b1"}));
}

TEST_F(PointerInputTest, OnlyTheFirstFingerOnAnUntouchedScreenActs) {
    // Only finger 0's first press on b1 and its lift there act. Other fingers' presses, moves and
    // lifts, a repeat press by finger 0, and a lift by a finger that never went down are all
    // ignored. After finger 0 lifts, finger 2 still touches, so finger 3's press is ignored too.
    // Once every finger is up, finger 4's press on b2 acts.
    p().pointerDown(0, 110, 110);
    p().pointerDown(1, 210, 110);  // a second finger: nothing
    p().pointerMove(1, 110, 110);
    p().pointerUp(1, 110, 110);
    p().pointerDown(0, 210, 110);  // the same finger again: nothing
    p().pointerDown(2, 210, 110);
    p().pointerUp(0, 110, 110);    // the first finger lifts while the third still touches
    p().pointerDown(3, 210, 110);  // another finger touches: still nothing
    p().pointerUp(2, 210, 110);
    p().pointerUp(3, 210, 110);
    p().pointerUp(7, 210, 110);    // never went down: nothing
    p().pointerDown(4, 210, 110);  // an untouched screen again: this one acts
    Log received;
    for (const std::string& entry : log) {
        // Root and stage entries are dropped so that only the targets are compared.
        if (entry.find(" root ") == std::string::npos && entry.find(" stage ") == std::string::npos) {
            received.push_back(entry);
        }
    }
    EXPECT_EQ(received,
              (Log{"mouseDown b1 <- b1", "mouseUp b1 <- b1", "click b1 <- b1", "mouseDown b2 <- b2"}));
}

TEST_F(PointerInputTest, AClickNeedsTheLiftOverThePressedObject) {
    p().pointerDown(0, 110, 110);
    // A press on b1 lifted over b2 gives b2 a MOUSE_UP and nobody a click. A lift at (300,10),
    // beyond the 0..100 background, reaches no button at all.
    p().pointerUp(0, 210, 110);  // lifted over another button: that one gets MOUSE_UP only
    p().pointerDown(0, 110, 110);
    p().pointerUp(0, 300, 10);  // lifted over nothing: nobody hears of it
    Log atButtons;
    for (const std::string& entry : log) {
        // Keeps mouseDown and mouseUp entries heard at named b-objects, plus every click.
        if (entry.starts_with("mouseDown b") || entry.starts_with("mouseUp b") ||
            entry.starts_with("click")) {
            atButtons.push_back(entry);
        }
    }
    EXPECT_EQ(atButtons, (Log{"mouseDown b1 <- b1", "mouseUp b2 <- b2", "mouseDown b1 <- b1"}));
}

TEST_F(PointerInputTest, TheTopmostInteractiveObjectGetsThePointer) {
    EXPECT_EQ(hitName(130, 155), "b3");     // b3 over b1
    // (130,165) lies in both b3 (y 150..190) and b1top (y 160..200); b1top at depth 9 lies above
    // b3 at depth 4.
    EXPECT_EQ(hitName(130, 165), "b1top");  // a later depth over b3
    EXPECT_EQ(hitName(50, 50), "root");     // a drawing straight in the root: the root answers
    EXPECT_EQ(hitName(260, 310), "deco");   // a drawing in a clip: the clip answers
    EXPECT_EQ(hitName(300, 10), "nothing");
    // b1 ends at 140 on both axes and b3 starts at y 150, so no hit area covers this point.
    EXPECT_EQ(hitName(145, 145), "nothing");  // in b1's box corner? no: outside every hit area
}

TEST_F(PointerInputTest, ANestedButtonCountsWithItsUpState) {
    // outer sits at (0,200). Its hit state holds button 13, whose up square covers local 0..40 and
    // whose own hit square covers 200..240. Only the first counts, so (20,220) hits outer and
    // (220,220) hits nothing.
    EXPECT_EQ(hitName(20, 220), "outer");
    EXPECT_EQ(hitName(220, 220), "nothing");
}

TEST_F(PointerInputTest, MasksCutThePointerAndAreNotHitThemselves) {
    // The clip sits at (0,300), with its mask covering local x 0..40 and the button x 20..60. x 30
    // lies in both, x 50 only in the button, and x 10 only in the mask.
    EXPECT_EQ(hitName(30, 310), "maskedButton");  // inside the mask and the button
    EXPECT_EQ(hitName(50, 310), "nothing");       // the button, outside the mask
    EXPECT_EQ(hitName(10, 310), "nothing");       // the mask alone
}

TEST_F(PointerInputTest, ButtonsShowDownWhilePressedAndOverThePointer) {
    SimpleButton& b1 = button("b1");
    // Moves of finger 0 with nothing pressed act as a hovering mouse and show Over. While pressed,
    // b1 shows Down only when finger 0 is over it and Up when finger 0 moves away, and the lift
    // returns it to Up. Moves of finger 1 leave b1 alone.
    p().pointerMove(0, 110, 110);  // a mouse hovering
    EXPECT_EQ(b1.state(), ButtonState::Over);
    p().pointerMove(0, 300, 10);
    EXPECT_EQ(b1.state(), ButtonState::Up);
    p().pointerDown(0, 110, 110);
    EXPECT_EQ(b1.state(), ButtonState::Down);
    p().pointerMove(1, 300, 10);  // not the acting finger
    EXPECT_EQ(b1.state(), ButtonState::Down);
    p().pointerMove(0, 300, 10);
    EXPECT_EQ(b1.state(), ButtonState::Up);
    p().pointerMove(0, 120, 120);
    EXPECT_EQ(b1.state(), ButtonState::Down);
    p().pointerUp(0, 120, 120);
    EXPECT_EQ(b1.state(), ButtonState::Up);
}

TEST_F(PointerInputTest, AClickOnALinkOpensIt) {
    // credits starts at y 400 with size 10 text, so (10,405) falls on the unlinked first paragraph
    // and opens nothing.
    p().pointerDown(0, 10, 405);
    p().pointerUp(0, 10, 405);
    EXPECT_TRUE(links.opened.empty());
    p().pointerDown(0, 10, 415);
    p().pointerUp(0, 10, 415);
    // (10,415) falls on the linked paragraph, whose address and target are recorded joined by a
    // space.
    EXPECT_EQ(links.opened, (Log{"https://example.org/ _blank"}));
    p().pointerDown(0, 10, 415);
    // A press on the link lifted over b2 does not open it again.
    p().pointerUp(0, 200, 110);
    EXPECT_EQ(links.opened.size(), 1u);
}

TEST_F(PointerInputTest, AnyCoordinatesAreSafe) {
    // NaN, both infinities and ±1e308 are tried on either axis, each through a move, press, move
    // and lift. No listener may hear anything, and b1 must end in Up.
    const double odd[] = {std::nan(""), kInfinity, -kInfinity, 1e308, -1e308};
    for (const double x : odd) {
        for (const double y : odd) {
            p().pointerMove(0, x, y);
            p().pointerDown(0, x, y);
            p().pointerMove(0, x, y);
            p().pointerUp(0, x, y);
        }
    }
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(button("b1").state(), ButtonState::Up);
}

TEST_F(PointerInputTest, ListenersMayRemoveWhatTheyWereCalledFor) {
    struct Remover {
        MovieClip* root;
        // Removes a child of the root while MOUSE_DOWN is still being dispatched.
        void onDown(MouseEvent&) { root->removeChildAt(2); }
    } remover{&root()};
    button("b1").addEventListener(MouseEvent::MOUSE_DOWN, bindListener(&remover, &Remover::onDown, "onDown"));
    p().pointerDown(0, 110, 110);
    p().pointerUp(0, 110, 110);
    // After that removal the lift still completes, b1 is gone, and b1's own mouseDown remains
    // first in the log.
    EXPECT_EQ(root().childByName("b1"), nullptr);
    EXPECT_EQ(log.front(), "mouseDown b1 <- b1");
}

}  // namespace
}  // namespace player
