/*
 * Drives whole movies built with TestMovie. Frames hold tags that place a character at a depth
 * under a name, move or remove a depth, start a sound, or link a character to a script class whose
 * frame scripts are set through a Behaviour. Tests move the root or a child clip with loop(),
 * gotoAndStop, gotoAndPlay, nextFrame and prevFrame, often from an ENTER_FRAME listener. They then
 * check the log, the root's named fields, the object at each depth and the sounds started.
 * Together they pin down how a jump forward passes through skipped frames, how a jump back
 * rebuilds a frame, when constructors and frame scripts run, and how addFrameScript checks its
 * argument.
 */
#include "player/movie_clip.hpp"

#include <gtest/gtest.h>

#include "player/errors.hpp"
#include "test_movie.hpp"

namespace player {
namespace {

using testing::Hook;
using testing::moveAt;
using testing::place;
using testing::rectangleShape;
using testing::TestClip;
using testing::TestMovie;
using Log = std::vector<std::string>;

class MovieClipTest : public ::testing::Test {
  protected:
    // Characters 1 to 3 are rectangles of different sizes, and 50 and 51 are sounds. Frame 1 links
    // character 0 to test.Main, whose construction the start logs; its Behaviour's scripts[i] is
    // the script of frame i + 1.
    MovieClipTest() {
        movie.movie->characters[1] = rectangleShape(0, 0, 10, 10);
        movie.movie->characters[2] = rectangleShape(0, 0, 20, 20);
        movie.movie->characters[3] = rectangleShape(0, 0, 30, 30);
        movie.movie->characters[50] = SoundDef{"first_sound", "first.mp3"};
        movie.movie->characters[51] = SoundDef{"second_sound", "second.mp3"};
        movie.mainFrame(1).tags.push_back(LinkTag{0, "test.Main"});
        main = &movie.scriptClass("test.Main");
    }

    // Clears the log after start, so tests see only what follows startup.
    TestClip& start() {
        movie.start();
        movie.log.clear();
        return movie.root();
    }
    // Looks up the root's child at a depth; tests expect null where nothing stands.
    DisplayObject* at(int depth) { return movie.root().childAtDepth(depth); }

    TestMovie movie;
    testing::Behaviour* main = nullptr;
};

TEST_F(MovieClipTest, GoingBackRebuildsTheEarlierFrame) {
    main->scripts[0] = [](TestClip& clip) { clip.stop(); };
    main->scripts[1] = [](TestClip& clip) {
        clip.log(std::string("frame 2 sees c: ") + (clip.fields["c"] ? "yes" : "no"));
    };
    movie.mainFrame(1).tags.push_back(place(1, 1, "a", Matrix::translation(10, 0)));
    movie.mainFrame(1).tags.push_back(place(2, 2, "b", Matrix::translation(20, 0)));
    movie.mainFrame(2).tags.push_back(RemoveTag{1});
    movie.mainFrame(2).tags.push_back(place(3, 3, "c"));
    movie.mainFrame(2).tags.push_back(moveAt(2, Matrix::translation(25, 0)));
    // Makes frame 3 exist, so frame 2 is not the last.
    movie.mainFrame(3);
    TestClip& root = start();
    const DisplayObjectPtr firstA = root.fields["a"];
    const DisplayObjectPtr b = root.fields["b"];
    ASSERT_TRUE(firstA);
    ASSERT_TRUE(b);

    root.gotoAndStop(2);
    // The frame's own entry comes first, then the script's, which already finds c placed by frame
    // 2's tags.
    EXPECT_EQ(movie.log, (Log{"test.Main.frame2", "frame 2 sees c: yes"}));
    EXPECT_EQ(root.fields["a"], nullptr);
    EXPECT_EQ(root.fields["b"], b);
    EXPECT_DOUBLE_EQ(b->x(), 25);
    ASSERT_TRUE(root.fields["c"]);
    EXPECT_EQ(at(1), nullptr);

    // Going back stops the clip and runs frame 1's script again, as the last log entry shows.
    root.prevFrame();
    EXPECT_EQ(root.currentFrame(), 1);
    EXPECT_FALSE(root.isPlaying());
    // What frame 2 removed comes back as a new object with its frame-1 placement ...
    ASSERT_TRUE(root.fields["a"]);
    EXPECT_NE(root.fields["a"], firstA);
    EXPECT_EQ(at(1), root.fields["a"].get());
    EXPECT_DOUBLE_EQ(root.fields["a"]->x(), 10);
    // ... what both frames show stays the same object, in its frame-1 place ...
    EXPECT_EQ(root.fields["b"], b);
    EXPECT_EQ(at(2), b.get());
    EXPECT_DOUBLE_EQ(b->x(), 20);
    // ... and what frame 2 added is gone.
    EXPECT_EQ(root.fields["c"], nullptr);
    EXPECT_EQ(at(3), nullptr);
    EXPECT_EQ(movie.log.back(), "test.Main.frame1");
}

TEST_F(MovieClipTest, PlayingOnAndWrappingRound) {
    movie.mainFrame(1).tags.push_back(place(1, 1, "a"));
    // Depth 1 gets character 2 on frame 2. That is a different character, so a new object takes
    // the place of the one from frame 1.
    movie.mainFrame(2).tags.push_back(place(1, 2, "a"));
    movie.mainFrame(2).tags.push_back(StartSoundTag{50});
    movie.mainFrame(3).tags.push_back(RemoveTag{1});
    TestClip& root = start();
    const DisplayObjectPtr first = root.fields["a"];
    movie.loop();
    EXPECT_EQ(root.currentFrame(), 2);
    EXPECT_NE(root.fields["a"], first);  // replaced at its depth
    EXPECT_EQ(movie.sounds.started, (Log{"first_sound"}));
    movie.loop();
    EXPECT_EQ(root.currentFrame(), 3);
    EXPECT_EQ(root.fields["a"], nullptr);
    movie.loop();  // from the last frame back to the first, as a jump back
    EXPECT_EQ(root.currentFrame(), 1);
    ASSERT_TRUE(root.fields["a"]);
    EXPECT_EQ(at(1), root.fields["a"].get());
    movie.loop();
    // The fourth loop reaches frame 2 again, so its sound starts a second time.
    EXPECT_EQ(movie.sounds.started, (Log{"first_sound", "first_sound"}));
}

TEST_F(MovieClipTest, AJumpForwardPlaysEveryFrameOnTheWayButOnlyTheTargetsSounds) {
    main->scripts[0] = [](TestClip& clip) { clip.stop(); };
    movie.mainFrame(2).tags.push_back(StartSoundTag{50});
    movie.mainFrame(2).tags.push_back(place(4, 1, "d"));
    movie.mainFrame(3).tags.push_back(StartSoundTag{51});
    TestClip& root = start();
    // Frame 2's tags still apply on the way and place d. Frame 2's first_sound is not started,
    // only frame 3's second_sound.
    root.gotoAndStop(3);
    EXPECT_EQ(movie.sounds.started, (Log{"second_sound"}));
    EXPECT_TRUE(root.fields["d"]);
    root.gotoAndStop(2);  // back: rebuilt, and its sound starts again
    EXPECT_EQ(movie.sounds.started, (Log{"second_sound", "first_sound"}));
    root.gotoAndStop(2);  // already there: nothing happens
    EXPECT_EQ(movie.sounds.started.size(), 2u);
}

TEST_F(MovieClipTest, AJumpForwardMakesNothingThatIsGoneByTheTargetFrame) {
    // A clip whose first frame starts a sound passes by on frame 2 and is gone on frame 3;
    // what frame 2 places at depth 2 is replaced there on frame 3.
    main->scripts[0] = [](TestClip& clip) { clip.stop(); };
    ClipDef& passing = movie.clip(20);
    passing.frames[0].tags.push_back(StartSoundTag{51});
    movie.mainFrame(1).tags.push_back(place(2, 1, "first"));
    movie.mainFrame(2).tags.push_back(place(1, 20, "passing"));
    movie.mainFrame(2).tags.push_back(place(2, 2, "between"));
    movie.mainFrame(3).tags.push_back(RemoveTag{1});
    movie.mainFrame(3).tags.push_back(place(2, 3, "last"));
    movie.mainFrame(4);
    TestClip& root = start();
    root.gotoAndStop(4);
    EXPECT_EQ(movie.sounds.started, Log{});
    // Checking with contains shows that no entry was ever made for these names. passing is removed
    // on frame 3 and between is replaced on frame 3, so neither is made and passing's sound never
    // starts.
    EXPECT_FALSE(root.fields.contains("passing"));
    EXPECT_FALSE(root.fields.contains("between"));
    EXPECT_EQ(root.fields["first"], nullptr);
    ASSERT_TRUE(root.fields["last"]);
    EXPECT_EQ(at(2), root.fields["last"].get());
    EXPECT_EQ(at(1), nullptr);
}

TEST_F(MovieClipTest, AJumpInsideAListenerRunsTheTargetFrameBeforeReturning) {
    testing::Behaviour& child = movie.scriptClass("test.Child");
    child.scripts[0] = [](TestClip& clip) {
        clip.log("child stands on " + std::to_string(clip.currentFrame()));
    };
    main->scripts[0] = [](TestClip& clip) { clip.stop(); };
    main->scripts[1] = [](TestClip& clip) {
        auto* placed = dynamic_cast<TestClip*>(clip.fields["kid"].get());
        clip.log(std::string("kid constructed: ") + (placed && placed->constructed() ? "yes" : "no"));
    };
    // Character 20 is a two-frame clip; frame 2 links it to test.Child and places it as kid.
    movie.clip(20, 2);
    movie.mainFrame(2).tags.push_back(LinkTag{20, "test.Child"});
    movie.mainFrame(2).tags.push_back(place(1, 20, "kid"));
    TestClip& root = start();
    Hook hook;
    hook.body = [&] {
        root.log("before jump");
        // A jump made inside the listener finishes before the listener goes on. Per the expected
        // log, the new child is constructed, frame 2's script runs and already sees kid
        // constructed, and then the child's frame 1 script runs.
        root.nextFrame();
        root.log("after jump");
    };
    root.addEventListener(Event::ENTER_FRAME, bindListener(&hook, &Hook::run, "hook"));
    movie.loop();
    EXPECT_EQ(movie.log,
              (Log{"before jump", "construct test.Child", "test.Main.frame2", "kid constructed: yes",
                   "test.Child.frame1", "child stands on 1", "after jump"}));
    EXPECT_EQ(root.currentFrame(), 2);
    // nextFrame stops the root, as it does outside a listener.
    EXPECT_FALSE(root.isPlaying());
    movie.log.clear();
    // A freshly bound listener for the same object and method removes the hook.
    root.removeEventListener(Event::ENTER_FRAME, bindListener(&hook, &Hook::run, "hook"));
    movie.loop();
    // The child was placed in loop 1 and plays on from the next loop; nothing runs again.
    EXPECT_EQ(movie.log, (Log{}));
    EXPECT_EQ(static_cast<MovieClip*>(root.fields["kid"].get())->currentFrame(), 2);
}

TEST_F(MovieClipTest, NewClipsStartOnFrameOneAndWaitALoopBeforeMoving) {
    movie.clip(20, 3);
    movie.mainFrame(2).tags.push_back(place(1, 20, "kid"));
    movie.mainFrame(3);
    TestClip& root = start();
    movie.loop();
    auto* kid = static_cast<MovieClip*>(root.fields["kid"].get());
    ASSERT_NE(kid, nullptr);
    // Placed in this loop, the kid stays on frame 1 and advances only from the next loop, together
    // with the root.
    EXPECT_EQ(kid->currentFrame(), 1);
    movie.loop();
    EXPECT_EQ(kid->currentFrame(), 2);
    EXPECT_EQ(root.currentFrame(), 3);
}

TEST_F(MovieClipTest, SingleFrameClipsStayPut) {
    TestClip& root = start();
    // A one-frame root keeps playing but never moves off frame 1.
    movie.loop(3);
    EXPECT_EQ(root.currentFrame(), 1);
    EXPECT_TRUE(root.isPlaying());
}

TEST_F(MovieClipTest, NextAndPrevFrameStopAndDoNothingElseAtTheEnds) {
    movie.mainFrame(2);
    TestClip& root = start();
    // At frame 1 prevFrame only stops the clip; at the last frame nextFrame does the same.
    root.prevFrame();
    EXPECT_EQ(root.currentFrame(), 1);
    EXPECT_FALSE(root.isPlaying());
    root.play();
    root.nextFrame();
    EXPECT_EQ(root.currentFrame(), 2);
    EXPECT_FALSE(root.isPlaying());
    root.play();
    root.nextFrame();
    EXPECT_EQ(root.currentFrame(), 2);
    EXPECT_FALSE(root.isPlaying());
}

TEST_F(MovieClipTest, FramesByNumberAreClampedAndByLabelMustExist) {
    movie.mainFrame(2).label = "colision";
    movie.mainFrame(4);
    TestClip& root = start();
    // Numbers outside the range are clamped: 99 goes to the last frame, 4, and -3 to frame 1.
    root.gotoAndStop(99);
    EXPECT_EQ(root.currentFrame(), 4);
    root.gotoAndStop(-3);
    EXPECT_EQ(root.currentFrame(), 1);
    root.gotoAndPlay("colision");
    EXPECT_EQ(root.currentFrame(), 2);
    EXPECT_TRUE(root.isPlaying());
    EXPECT_THROW(root.gotoAndPlay("nowhere"), ArgumentError);
    // Labels match case-sensitively, so "Colision" is not found, and neither failed call moves the
    // clip.
    EXPECT_THROW(root.gotoAndStop("Colision"), ArgumentError);
    EXPECT_EQ(root.currentFrame(), 2);
}

TEST_F(MovieClipTest, AddFrameScriptRejectsAnythingButWholePairs) {
    TestClip& root = start();
    const FrameScript script{"s", [] {}};
    // The argument must alternate a zero-based frame index and a FrameScript. An empty list, an
    // odd length, the types in the wrong order, or a non-script where a script belongs each throws
    // ArgumentError.
    EXPECT_THROW(root.addFrameScript({}), ArgumentError);
    EXPECT_THROW(root.addFrameScript({0}), ArgumentError);
    EXPECT_THROW(root.addFrameScript({0, script, 1}), ArgumentError);
    EXPECT_THROW(root.addFrameScript({script, 0}), ArgumentError);
    EXPECT_THROW(root.addFrameScript({0, 1}), ArgumentError);
    EXPECT_THROW(root.addFrameScript({0, script, script, script}), ArgumentError);
    EXPECT_EQ(root.frameScript(1), nullptr);  // nothing of a rejected call is kept
    // Index 0 is frame 1 and index 4 is frame 5; the frames between get no script.
    root.addFrameScript({0, script, 4, script});
    EXPECT_NE(root.frameScript(1), nullptr);
    EXPECT_NE(root.frameScript(5), nullptr);
    EXPECT_EQ(root.frameScript(2), nullptr);
}

TEST_F(MovieClipTest, RegisteringTheScriptOfTheCurrentFrameQueuesItForThisLoop) {
    // The constructor's registration of index 0 runs frame 1 right after it.
    main->scripts[0] = [](TestClip& clip) { clip.stop(); };
    movie.mainFrame(2);
    movie.start();
    // Construction is logged first, then frame 1's script, which stops the root.
    EXPECT_EQ(movie.log, (Log{"construct test.Main", "test.Main.frame1"}));
    TestClip& root = movie.root();
    movie.log.clear();

    // A listener that registers scripts: the current frame's runs in this loop's script
    // step, the other frame's does not.
    Hook hook;
    hook.body = [&] {
        root.addFrameScript({0, FrameScript{"again", [&] { root.log("again"); }}, 1,
                             FrameScript{"other", [&] { root.log("other"); }}});
        root.log("registered");
    };
    root.addEventListener(Event::ENTER_FRAME, bindListener(&hook, &Hook::run, "hook"));
    movie.loop();
    // "again" takes the place of frame 1's script and runs after the listener in this same loop.
    // "other", for frame 2, does not run.
    EXPECT_EQ(movie.log, (Log{"registered", "again"}));
    root.removeEventListener(Event::ENTER_FRAME, bindListener(&hook, &Hook::run, "hook"));

    // On frame 2 the listener's "other" runs at once, as the jump's target frame script.
    root.gotoAndStop(2);
    EXPECT_EQ(movie.log.back(), "other");
    // An empty script takes a frame's script away; then, as frame 2 has no script,
    // registering frame 1's queues nothing.
    root.addFrameScript({1, FrameScript{"none", nullptr}});
    root.addFrameScript({0, FrameScript{"first", [&] { root.log("first"); }}});
    EXPECT_EQ(root.frameScript(2), nullptr);
    movie.log.clear();
    movie.loop();
    // The root is stopped on frame 2 and has no script there, so the loop logs nothing.
    EXPECT_EQ(movie.log, (Log{}));
}

TEST_F(MovieClipTest, TheScriptThatRunsIsTheOneOfTheFrameTheClipStandsOn) {
    // The sound clip: frame 1 stops it, frame 2 ("colision") starts the crash sound.
    testing::Behaviour& soundClip = movie.scriptClass("test.Sonidos");
    soundClip.scripts[0] = [](TestClip& clip) { clip.stop(); };
    ClipDef& clip = movie.clip(74, 2);
    clip.frames[0].tags.push_back(place(1, 1));
    clip.frames[1].label = "colision";
    clip.frames[1].tags.push_back(place(1, 2));
    clip.frames[1].tags.push_back(StartSoundTag{50});
    main->scripts[0] = [](TestClip& root) { root.stop(); };
    movie.mainFrame(1).tags.push_back(LinkTag{74, "test.Sonidos"});
    movie.mainFrame(1).tags.push_back(place(1, 74, "sonidos"));
    TestClip& root = start();
    auto& sonidos = static_cast<MovieClip&>(*root.fields["sonidos"]);
    EXPECT_FALSE(sonidos.isPlaying());

    bool crash = true;
    Hook wall;
    wall.body = [&] {
        if (crash) {
            // Sends the sound clip to the labelled frame in every loop while crash is true.
            sonidos.gotoAndPlay("colision");
        }
    };
    root.addEventListener(Event::ENTER_FRAME, bindListener(&wall, &Hook::run, "wall"));
    // Loop 1: the clip, stopped on frame 1, jumps to frame 2 and starts first_sound.
    movie.loop();
    EXPECT_EQ(movie.sounds.started, (Log{"first_sound"}));
    EXPECT_EQ(sonidos.currentFrame(), 2);
    // Hits in consecutive loops: the clip comes back to frame 1, is sent to frame 2
    // again before frame 1's script runs, and starts one more sound each loop.
    movie.loop();
    // In each loop the clip plays from frame 2 round to frame 1. The listener sends it back to
    // frame 2 before frame 1's script can stop it, so it keeps playing.
    movie.loop();
    EXPECT_EQ(movie.sounds.started, (Log{"first_sound", "first_sound", "first_sound"}));
    EXPECT_TRUE(sonidos.isPlaying());
    EXPECT_EQ(sonidos.currentFrame(), 2);
    crash = false;
    // Without a hit the clip wraps to frame 1, whose script stops it, and no sound starts.
    movie.loop();
    EXPECT_EQ(sonidos.currentFrame(), 1);
    EXPECT_FALSE(sonidos.isPlaying());
    EXPECT_EQ(movie.sounds.started.size(), 3u);
}

TEST_F(MovieClipTest, ReplacingOrRemovingANamedObjectClearsItsField) {
    movie.mainFrame(1).tags.push_back(place(1, 1, "a"));
    // Frame 2 places another character at depth 1 under another name.
    movie.mainFrame(2).tags.push_back(place(1, 2, "other"));
    TestClip& root = start();
    EXPECT_TRUE(root.fields["a"]);
    movie.loop();
    EXPECT_EQ(root.fields["a"], nullptr);
    EXPECT_TRUE(root.fields["other"]);
    // childByName returns the same object that the field holds.
    EXPECT_EQ(root.childByName("other"), root.fields["other"].get());
}

TEST_F(MovieClipTest, ConstructorsAndScriptsRunOncePerClip) {
    TestClip& root = start();
    EXPECT_TRUE(root.constructed());
    // A second constructor run or queued-script run after start logs nothing, so each happens once
    // per clip.
    root.runConstructor();
    root.runQueuedScript();
    EXPECT_EQ(movie.log, (Log{}));
}

}  // namespace
}  // namespace player
