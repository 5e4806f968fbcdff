/*
 * Drives whole movies through the TestMovie harness and checks the player's order of work:
 * start-up construction, the steps of one loop, enter-frame dispatch, interval timers, class
 * definition and making characters. Each test adds tags and characters to the fixture's movie and
 * sets scripts or constructor hooks on script classes. It then calls start() once and loop() as
 * often as needed before reading movie.log, definitionRuns or the display list. Script slots count
 * from zero, so scripts[0] runs on frame 1, as the logged frame1 names show. Errors thrown by
 * scripts, listeners and timers are expected to be counted by scriptErrors() rather than escape.
 */
#include "player/player.hpp"

#include <gtest/gtest.h>

#include "player/errors.hpp"
#include "player/simple_button.hpp"
#include "player/text_field.hpp"
#include "test_movie.hpp"

namespace player {
namespace {

using testing::Hook;
using testing::place;
using testing::rectangleShape;
using testing::TestClip;
using testing::TestMovie;
using Log = std::vector<std::string>;

class PlayerTest : public ::testing::Test {
  protected:
    // Character 1 is a 10 by 10 square that most tests place. Frame 1 of the main timeline links
    // character 0 to test.Main, and the root is then built as test.Main, as the first logged
    // construction in the start-up test shows. main and child keep pointers to the harness's class
    // entries, so tests set hooks through them before start().
    PlayerTest() {
        movie.movie->characters[1] = rectangleShape(0, 0, 10, 10);
        movie.mainFrame(1).tags.push_back(LinkTag{0, "test.Main"});
        main = &movie.scriptClass("test.Main");
        child = &movie.scriptClass("test.Child");
    }

    TestMovie movie;
    testing::Behaviour* main = nullptr;
    testing::Behaviour* child = nullptr;
};

TEST_F(PlayerTest, StartUpConstructsTheRootFirstThenItsClipsThenRunsQueuedScripts) {
    // Character 20 places character 21 on its own first frame, so each of the two Child clips
    // placed below holds a Grandchild.
    ClipDef& outer = movie.clip(20);
    outer.frames[0].tags.push_back(place(1, 21));
    movie.clip(21);
    movie.mainFrame(1).tags.push_back(LinkTag{20, "test.Child"});
    movie.mainFrame(1).tags.push_back(LinkTag{21, "test.Grandchild"});
    movie.mainFrame(1).tags.push_back(place(2, 20, "second"));
    movie.mainFrame(1).tags.push_back(place(1, 20, "first"));
    testing::Behaviour& grandchild = movie.scriptClass("test.Grandchild");
    // The scripts do nothing themselves; they are set only so their runs show up as frame1 entries
    // in the log.
    main->scripts[0] = [](TestClip&) {};
    child->scripts[0] = [](TestClip&) {};
    grandchild.scripts[0] = [](TestClip&) {};
    movie.start();
    // Every constructor runs before any frame script: the root first, then each Child followed
    // right away by its own Grandchild. The frame scripts then run in that same order.
    EXPECT_EQ(movie.log, (Log{"construct test.Main", "construct test.Child", "construct test.Grandchild",
                              "construct test.Child", "construct test.Grandchild", "test.Main.frame1",
                              "test.Child.frame1", "test.Grandchild.frame1", "test.Child.frame1",
                              "test.Grandchild.frame1"}));
    EXPECT_EQ(movie.player->root()->stage(), &movie.player->stage());
    // Two Child clips are made, yet the class definition runs only once.
    EXPECT_EQ(movie.definitionRuns["test.Child"], 1);
}

TEST_F(PlayerTest, ShapesTakeTheOutlineTheMovieCarriesAndBuildTheirOwnOnlyWithout) {
    // The carried outline is of another square, so that a hit test tells which was used.
    const auto carried = std::make_shared<const FlattenedShape>(flatten(rectangleShape(20, 0, 10, 10)));
    // Character 1 carries an outline of the 20..30 square although its own shape is the 0..10
    // square; character 2 has the same geometry but no outline entry.
    movie.movie->outlines[1] = carried;
    movie.movie->characters[2] = rectangleShape(0, 0, 10, 10);
    movie.mainFrame(1).tags.push_back(place(1, 1));
    movie.mainFrame(1).tags.push_back(place(2, 1));
    movie.mainFrame(1).tags.push_back(place(3, 2));
    movie.start();
    const auto* first = dynamic_cast<const Shape*>(movie.player->root()->childAtDepth(1));
    const auto* second = dynamic_cast<const Shape*>(movie.player->root()->childAtDepth(2));
    const auto* unlisted = dynamic_cast<const Shape*>(movie.player->root()->childAtDepth(3));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(unlisted, nullptr);
    // Both instances of character 1 share the one carried object, compared by address.
    EXPECT_EQ(&first->flattened(), carried.get());
    EXPECT_EQ(&second->flattened(), carried.get());
    // (25,5) lies only in the carried square, so a hit there shows the carried outline was used
    // instead of the character's own rectangle.
    EXPECT_TRUE(first->hitTestPoint(25, 5, true));
    // Character 2 builds its outline from its own 0..10 square: inside at (5,5), outside at
    // (25,5).
    EXPECT_TRUE(unlisted->hitTestPoint(5, 5, true));
    EXPECT_FALSE(unlisted->hitTestPoint(25, 5, true));
}

TEST_F(PlayerTest, OneLoopAdvancesThenEntersFrameThenTimersThenConstructorsThenScripts) {
    // Character 20 has two frames. It is linked and placed on main frame 2, which the single loop
    // below reaches from frame 1.
    movie.clip(20, 2);
    movie.mainFrame(2).tags.push_back(LinkTag{20, "test.Child"});
    movie.mainFrame(2).tags.push_back(place(1, 20, "kid"));
    // The 0 ms interval is registered from test.Main's constructor during start(), so it is
    // already due in the first loop.
    main->onConstruct = [](TestClip& root) { root.player().setInterval([&root] { root.log("timer"); }, 0); };
    main->scripts[1] = [](TestClip& root) { root.stop(); };
    child->scripts[0] = [](TestClip&) {};
    movie.start();
    TestClip& root = movie.root();
    Hook enterFrame;
    enterFrame.body = [&] { root.log("enterFrame on frame " + std::to_string(root.currentFrame())); };
    // The listener logs the frame it sees, so "frame 2" in the log shows the playhead had already
    // moved when ENTER_FRAME fired.
    root.addEventListener(Event::ENTER_FRAME, bindListener(&enterFrame, &Hook::run, "enterFrame"));
    // Dropping the start-up entries leaves only this loop's entries to compare.
    movie.log.clear();
    movie.loop();
    EXPECT_EQ(movie.log, (Log{"enterFrame on frame 2", "timer", "construct test.Child", "test.Main.frame2",
                              "test.Child.frame1"}));
}

TEST_F(PlayerTest, EnterFrameReachesEveryListeningObjectParentsFirst) {
    movie.clip(20);
    movie.mainFrame(1).tags.push_back(place(1, 20, "kid"));
    movie.start();
    TestClip& root = movie.root();
    DisplayObject& kid = *root.fields["kid"];
    Hook onKid{[&] { root.log("kid"); }};
    Hook onRoot{[&] { root.log("root"); }};
    Hook onStage{[&] { root.log("stage"); }};
    kid.addEventListener(Event::ENTER_FRAME, bindListener(&onKid, &Hook::run, "kid"));
    root.addEventListener(Event::ENTER_FRAME, bindListener(&onRoot, &Hook::run, "root"));
    // The listeners are registered kid first, so the expected stage, root, kid order comes from
    // the display tree and not from the order of registration.
    movie.player->stage().addEventListener(Event::ENTER_FRAME, bindListener(&onStage, &Hook::run, "stage"));
    movie.log.clear();
    movie.loop();
    EXPECT_EQ(movie.log, (Log{"stage", "root", "kid"}));
}

TEST_F(PlayerTest, AJumpByATimerIsNotUndoneByTheScriptOfTheFrameReachedByPlaying) {
    // The clock clip reaches frame 24 by playing in loop 23; in that same loop, after
    // the playheads moved, a timer sends it to frame 26. Frame 24's script must not run.
    movie.clip(42, 48);
    movie.mainFrame(1).tags.push_back(LinkTag{42, "test.Clock"});
    movie.mainFrame(1).tags.push_back(place(1, 42, "reloj"));
    testing::Behaviour& clock = movie.scriptClass("test.Clock");
    clock.scripts[23] = [](TestClip& clip) { clip.log("frame 24 ran"); };
    main->scripts[0] = [](TestClip& root) {
        root.stop();
        // The id lives in a shared_ptr. The timer's lambda is built before setInterval returns the
        // id, yet it can still read the id when it fires and clear its own interval.
        auto id = std::make_shared<std::uint32_t>();
        *id = root.player().setInterval(
            [&root, id] {
                auto& reloj = static_cast<MovieClip&>(*root.fields["reloj"]);
                root.log("timer at frame " + std::to_string(reloj.currentFrame()));
                reloj.gotoAndPlay(26);
                root.player().clearInterval(*id);
            },
            950);
    };
    movie.start();
    movie.log.clear();
    movie.loop(23);
    auto& reloj = static_cast<MovieClip&>(*movie.root().fields["reloj"]);
    // Only the timer's entry appears. Frame 24's script was skipped because the jump to 26 came
    // after the playheads moved in that same loop.
    EXPECT_EQ(movie.log, (Log{"timer at frame 24"}));
    EXPECT_EQ(reloj.currentFrame(), 26);
    EXPECT_TRUE(reloj.isPlaying());
    // The jump used gotoAndPlay, so the next loop plays on from 26 to 27.
    movie.loop();
    EXPECT_EQ(reloj.currentFrame(), 27);
}

TEST_F(PlayerTest, TheStageReportsTheWholeMovieAsLoaded) {
    movie.movie->bytesTotal = 743843;
    movie.start();
    // Right after start(), the whole byte count is reported as loaded.
    EXPECT_EQ(movie.player->stage().loaderInfo().bytesLoaded, 743843u);
    EXPECT_EQ(movie.player->stage().loaderInfo().bytesTotal, 743843u);
    EXPECT_DOUBLE_EQ(movie.player->stage().stageWidth(), 320);
}

TEST_F(PlayerTest, AClassIsDefinedOnceHoweverOftenItsClipsArePlaced) {
    movie.clip(20);
    movie.mainFrame(2).tags.push_back(LinkTag{20, "test.Child"});
    movie.mainFrame(2).tags.push_back(place(1, 20, "a"));
    movie.mainFrame(3).tags.push_back(place(2, 20, "b"));
    // Frame 4 repeats the link for the same character and class; the definition count must still
    // stay at 1.
    movie.mainFrame(4).tags.push_back(LinkTag{20, "test.Child"});
    movie.mainFrame(4).tags.push_back(place(3, 20, "c"));
    movie.start();
    EXPECT_EQ(movie.definitionRuns["test.Child"], 0);  // not before its link plays
    // Twelve loops from frame 1 reach frames 2, 3, 4, 1 three times over. Each pass places a, b
    // and c, which gives the 3 × 3 = 9 constructions counted below.
    movie.loop(4 * 3);                                 // the main timeline loops three times
    EXPECT_EQ(movie.definitionRuns["test.Child"], 1);
    // test.Main is also defined only once, though frame 1 and its link tag are reached again at
    // loops 4, 8 and 12.
    EXPECT_EQ(movie.definitionRuns["test.Main"], 1);
    EXPECT_EQ(std::count(movie.log.begin(), movie.log.end(), "construct test.Child"), 9);
    EXPECT_TRUE(movie.player->classes().isDefined("test.Child"));
}

TEST_F(PlayerTest, ACharacterLinkedOnlyLaterIsAPlainClipUntilThen) {
    movie.clip(20);
    // early is placed on frame 1, before character 20 has a class. late is placed on frame 2,
    // right after the link. Only late is made as a TestClip, so the link affects only instances
    // made after it plays.
    movie.mainFrame(1).tags.push_back(place(1, 20, "early"));
    movie.mainFrame(2).tags.push_back(LinkTag{20, "test.Child"});
    movie.mainFrame(2).tags.push_back(place(2, 20, "late"));
    movie.start();
    movie.loop();
    EXPECT_EQ(dynamic_cast<TestClip*>(movie.root().fields["early"].get()), nullptr);
    EXPECT_NE(dynamic_cast<TestClip*>(movie.root().fields["late"].get()), nullptr);
}

TEST_F(PlayerTest, FailingScriptsListenersAndTimersEndQuietlyAndAreCounted) {
    main->scripts[0] = [](TestClip& root) {
        // The frame-1 script registers a throwing 0 ms timer and then throws itself, which gives
        // the one error counted after start().
        root.player().setInterval([] { throw TypeError("timer"); }, 0);
        throw TypeError("script");
    };
    movie.start();
    TestClip& root = movie.root();
    EXPECT_EQ(movie.player->scriptErrors(), 1);
    Hook failing{[] { throw ArgumentError("listener"); }};
    Hook after{[&] { root.log("after"); }};
    root.addEventListener(Event::ENTER_FRAME, bindListener(&failing, &Hook::run, "failing"));
    root.addEventListener(Event::ENTER_FRAME, bindListener(&after, &Hook::run, "after"));
    // The loop adds two errors: the timer's throw and the first enter-frame listener's throw. That
    // throw must not stop the second listener, whose entry ends the log.
    EXPECT_NO_THROW(movie.loop());
    EXPECT_EQ(movie.player->scriptErrors(), 3);
    EXPECT_EQ(movie.log.back(), "after");
}

TEST_F(PlayerTest, FrameScriptsThatJumpInACircleEndAsAScriptError) {
    // Frame 1 jumps to frame 2 and frame 2 jumps back, each time reaching the other's script
    // again. start() must end this circle without throwing and count at least one script error.
    main->scripts[0] = [](TestClip& root) { root.gotoAndStop(2); };
    main->scripts[1] = [](TestClip& root) { root.gotoAndStop(1); };
    // Creating frame 2 makes the jump target exist.
    movie.mainFrame(2);
    EXPECT_NO_THROW(movie.start());
    EXPECT_GE(movie.player->scriptErrors(), 1);
}

TEST_F(PlayerTest, InstantiateMakesEachKindOfCharacter) {
    auto& chars = movie.movie->characters;
    // A 4 by 3 bitmap carries 4 × 3 = 12 pixels.
    chars[2] = BitmapDef{4, 3, std::vector<std::uint32_t>(12)};
    chars[3] = StaticTextDef{{}, {0, 0, 50, 10}};
    EditTextDef edit;
    edit.initialText = {Paragraph{"hello", "", ""}};
    chars[4] = edit;
    ButtonDef button;
    // The first record puts character 1 at x 5 with alpha 0.5 into the up state. The second puts
    // character 2 at depth 2 into the hit state, but not into up.
    button.records = {ButtonRecord{1, 1, Matrix::translation(5, 0), 0.5, true, true, false, false},
                      ButtonRecord{2, 2, Matrix::identity(), 1.0, false, false, true, true}};
    chars[5] = button;
    chars[6] = SoundDef{"s", "s.mp3"};
    movie.start();
    Player& p = *movie.player;

    const auto first = p.instantiate(1);
    const auto second = p.instantiate(1);
    ASSERT_EQ(first->kind(), DisplayKind::Shape);
    EXPECT_NE(first, second);
    // Each call makes a new object, but both shapes share one flattened outline.
    EXPECT_EQ(&static_cast<Shape&>(*first).flattened(), &static_cast<Shape&>(*second).flattened());
    EXPECT_EQ(p.instantiate(2)->kind(), DisplayKind::Bitmap);
    EXPECT_EQ(p.instantiate(3)->kind(), DisplayKind::StaticText);
    const auto field = p.instantiate(4);
    ASSERT_EQ(field->kind(), DisplayKind::TextField);
    EXPECT_EQ(static_cast<TextField&>(*field).text(), "hello");
    // A sound, an unknown id and id 0, which the fixture's link uses for the main timeline, all
    // give no display object.
    EXPECT_EQ(p.instantiate(6), nullptr);
    EXPECT_EQ(p.instantiate(99), nullptr);
    EXPECT_EQ(p.instantiate(0), nullptr);

    const auto made = p.instantiate(5);
    ASSERT_EQ(made->kind(), DisplayKind::Button);
    auto& b = static_cast<SimpleButton&>(*made);
    // Each state object is held by the button and yet has no parent.
    for (DisplayObject* state : {&b.upState(), &b.overState(), &b.downState(), &b.hitTestState()}) {
        EXPECT_EQ(state->holder(), &b);
        EXPECT_EQ(state->parent(), nullptr);
    }
    const auto& up = static_cast<DisplayObjectContainer&>(b.upState());
    ASSERT_NE(up.childAtDepth(1), nullptr);
    EXPECT_DOUBLE_EQ(up.childAtDepth(1)->x(), 5);
    EXPECT_DOUBLE_EQ(up.childAtDepth(1)->alpha(), 0.5);
    EXPECT_EQ(up.childAtDepth(2), nullptr);
    EXPECT_NE(static_cast<DisplayObjectContainer&>(b.hitTestState()).childAtDepth(2), nullptr);
    // A new button starts out showing its up state.
    EXPECT_EQ(&b.shownState(), &b.upState());
}

TEST_F(PlayerTest, CharactersThatHoldThemselvesAreNeverMade) {
    // Clip 30 places button 31, whose only record shows clip 30 again, so each contains the other.
    // Placing 30 must leave nothing under its name, while clip 32, which holds only shape 1, is
    // made as usual.
    ClipDef& loop = movie.clip(30);
    loop.frames[0].tags.push_back(place(1, 31));
    ButtonDef button;
    button.records = {ButtonRecord{30, 1, Matrix::identity(), 1.0, true, true, true, true}};
    movie.movie->characters[31] = button;
    ClipDef& fine = movie.clip(32);
    fine.frames[0].tags.push_back(place(1, 1));
    movie.mainFrame(1).tags.push_back(place(1, 30, "loop"));
    movie.mainFrame(1).tags.push_back(place(2, 32, "fine"));
    movie.start();
    EXPECT_EQ(movie.root().fields["loop"], nullptr);
    EXPECT_NE(movie.root().fields["fine"], nullptr);
}

TEST_F(PlayerTest, IntervalTimersRunOnTheLoopsClock) {
    movie.start();
    std::vector<std::int64_t> ticks;
    const std::uint32_t id = movie.player->setInterval([&] { ticks.push_back(movie.clock.loop()); }, 1000);
    // With no other timer, the first id handed out is 1.
    EXPECT_EQ(id, 1u);
    movie.loop(60);
    // Over 60 loops a 1000 ms interval fires at loops 24 and 48, so the clock counts 24 loops per
    // second.
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{24, 48}));
    movie.player->clearInterval(id);
    EXPECT_TRUE(movie.player->timers().running().empty());
    // Clearing the only timer empties running(), and the next id is 2, so a cleared id is not
    // handed out again.
    EXPECT_EQ(movie.player->setInterval([] {}, 5), 2u);
}

}  // namespace
}  // namespace player
