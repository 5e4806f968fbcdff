/*
 * Builds a synthetic movie for the game's classes and a gtest fixture that drives it.
 * makeTestMovie defines the shapes, clips, text, button and sound, plus a 302-frame main timeline
 * that only acts on frames 1, 2, 138, 300, 301 and 302. GameFixture wraps a Player over that movie
 * with the game's classes registered, a clock it sets each loop and a sound sink it reads back.
 * Tests then act only through its helpers: loops are advanced one at a time, points are tapped,
 * the car is placed, and started sounds are collected.
 */
#include "test_movie.hpp"

#include <stdexcept>
#include <utility>

#include "player/class_registry.hpp"

namespace game_test {

namespace {

using player::CharacterId;
using player::ClipDef;
using player::FrameDef;
using player::Matrix;
using player::PlaceTag;
using player::Rgba;

// Character ids; 54, 74 and 112 are the ids the game's classes are linked to.
constexpr CharacterId kDotShape = 2;
constexpr CharacterId kLoaderGraphic = 3;
constexpr CharacterId kWallShape = 10, kWallClip = 11;
constexpr CharacterId kDirtShape = 12, kDirtClip = 13;
constexpr CharacterId kControl1Shape = 14, kControl1Clip = 15;
constexpr CharacterId kControl2Shape = 16, kControl2Clip = 17;
constexpr CharacterId kFinishShape = 18, kFinishClip = 19;
constexpr CharacterId kTrackShape = 20, kTrackClip = 21;
constexpr CharacterId kCarShape = 22, kCarClip = 23;
constexpr CharacterId kClockShape = 30;
constexpr CharacterId kCounterText = 40;
constexpr CharacterId kButtonShape = 41, kButton = 42;
constexpr CharacterId kSlogan = 54;
constexpr CharacterId kWinBackground = 60;
constexpr CharacterId kSoundWord = 71;
constexpr CharacterId kCrashSound = 73;
constexpr CharacterId kSoundClip = 74;
constexpr CharacterId kClock = 112;

// One filled, closed path around the box from (left, top) to (right, bottom); every piece of the
// track is such a box.
player::ShapeDef rectangle(double left, double top, double right, double bottom, Rgba color) {
    using Kind = player::PathSegment::Kind;
    player::ShapePath path;
    path.segments = {{Kind::MoveTo, {left, top}, {}},
                     {Kind::LineTo, {right, top}, {}},
                     {Kind::LineTo, {right, bottom}, {}},
                     {Kind::LineTo, {left, bottom}, {}},
                     {Kind::LineTo, {left, top}, {}}};
    path.fill = player::FillStyle{};
    path.fill->color = color;
    return player::ShapeDef{{path}};
}

// Frame n of the result is frames[n - 1], matching the frame lambda below.
ClipDef emptyTimeline(int frames) {
    ClipDef clip;
    clip.frames.resize(static_cast<std::size_t>(frames));
    return clip;
}

// An empty name leaves tag.name unset instead of storing an empty one.
PlaceTag place(int depth, CharacterId character, Matrix matrix = {}, std::string name = {}) {
    PlaceTag tag;
    tag.depth = depth;
    tag.character = character;
    tag.matrix = matrix;
    if (!name.empty()) {
        tag.name = std::move(name);
    }
    return tag;
}

// The shape sits at depth 1 with no offset, so a clip placed at the identity puts the shape at its
// own coordinates.
ClipDef clipOfOneShape(CharacterId shape) {
    ClipDef clip = emptyTimeline(1);
    clip.frames[0].tags.emplace_back(place(1, shape));
    return clip;
}

Matrix at(double x, double y) {
    return Matrix::translation(x, y);
}

}  // namespace

std::shared_ptr<const player::MovieDef> makeTestMovie(const TestMovieOptions& options) {
    auto movie = std::make_shared<player::MovieDef>();
    // The total the preloader compares against; PreloaderCountsTest uses the same number.
    movie->bytesTotal = 743843;
    auto& characters = movie->characters;
    const Rgba grey{128, 128, 128, 255};
    // Alpha 3 of 255, so the checkpoints are nearly invisible.
    const Rgba faint{255, 255, 255, 3};

    // The dot is the only content of the loader and slogan clips.
    characters[kDotShape] = rectangle(-2, -2, 2, 2, grey);
    {
        ClipDef loader = emptyTimeline(25);
        loader.frames[0].tags.emplace_back(place(1, kDotShape));
        characters[kLoaderGraphic] = loader;
    }
    {
        const Rgba black{0, 0, 0, 255};
        // The base wall is the strip from y 0 to 40 across the full width. With wallPiecesOnAreas,
        // each kWallPieces box becomes another path of the same shape, so those pieces count as
        // wall.
        player::ShapeDef wall = rectangle(0, 0, 320, 40, black);
        if (options.wallPiecesOnAreas) {
            for (const Box& piece : kWallPieces) {
                wall.paths.push_back(
                    rectangle(piece.left, piece.top, piece.right, piece.bottom, black).paths[0]);
            }
        }
        characters[kWallShape] = wall;
    }
    characters[kWallClip] = clipOfOneShape(kWallShape);
    // Dirt spans x 220 to 320 and y 100 to 300.
    characters[kDirtShape] = rectangle(220, 100, 320, 300, {140, 90, 40, 255});
    characters[kDirtClip] = clipOfOneShape(kDirtShape);
    // control1 covers y 100 to 107 and control2 y 150 to 157, both from x 0 to 100. The line spans
    // x 100 to 200 and y 400 to 407. A 20 px step from y 115 to 95 jumps clean over control1.
    characters[kControl1Shape] = rectangle(0, 100, 100, 107, faint);
    characters[kControl1Clip] = clipOfOneShape(kControl1Shape);
    characters[kControl2Shape] = rectangle(0, 150, 100, 157, faint);
    characters[kControl2Clip] = clipOfOneShape(kControl2Shape);
    characters[kFinishShape] = rectangle(100, 400, 200, 407, {255, 255, 255, 255});
    characters[kFinishClip] = clipOfOneShape(kFinishShape);
    // The track fills y 40 to 450 below the wall strip.
    characters[kTrackShape] = rectangle(0, 40, 320, 450, grey);
    characters[kTrackClip] = clipOfOneShape(kTrackShape);
    // The car's box reaches 6 px left, 8 right, 8 up and 12 down of its point before rotation.
    characters[kCarShape] = rectangle(-6, -8, 8, 12, {200, 0, 0, 255});
    characters[kCarClip] = clipOfOneShape(kCarShape);

    characters[kClockShape] = rectangle(-10, -10, 10, 10, {0, 0, 255, 255});
    {
        // 48 frames, of which only the first holds the clock shape.
        ClipDef clock = emptyTimeline(48);
        clock.frames[0].tags.emplace_back(place(1, kClockShape));
        characters[kClock] = clock;
    }
    {
        player::EditTextDef text;
        text.font = "Test";
        text.size = 14;
        text.box = {0, 0, 60, 20};
        characters[kCounterText] = text;
    }
    // A button placed at (140, 220) covers x 140 to 180 and y 220 to 250, so the play and restart
    // buttons share one spot.
    characters[kButtonShape] = rectangle(0, 0, 40, 30, {0, 128, 0, 255});
    {
        player::ButtonDef button;
        button.records.push_back({kButtonShape, 1, {}, 1.0, true, true, true, true});
        characters[kButton] = button;
    }
    {
        ClipDef slogan = emptyTimeline(125);
        slogan.frames[0].tags.emplace_back(place(1, kDotShape));
        characters[kSlogan] = slogan;
    }
    characters[kWinBackground] = rectangle(0, 0, 320, 480, {255, 255, 0, 255});
    characters[kSoundWord] = rectangle(0, 0, 30, 10, grey);
    // The name is what the tests get back from takeSounds when the crash sound starts.
    characters[kCrashSound] = player::SoundDef{"crash_sound", "crash_sound.mp3", 22050, 1, 28224};
    {
        // Frame 2 carries the label colision and the start-sound tag, so reaching that label
        // starts the crash sound.
        ClipDef soundClip = emptyTimeline(2);
        soundClip.frames[0].tags.emplace_back(place(1, kSoundWord, at(2, 2)));
        soundClip.frames[1].label = "colision";
        soundClip.frames[1].tags.emplace_back(player::StartSoundTag{kCrashSound});
        characters[kSoundClip] = soundClip;
    }

    ClipDef& main = movie->mainTimeline;
    main = emptyTimeline(302);
    auto frame = [&](int number) -> FrameDef& { return main.frames[static_cast<std::size_t>(number - 1)]; };
    // Character 0 links the main timeline itself to MainTimeline, which is what game() casts
    // root() to; the loader sits on depth 1 until frame 2 removes it.
    frame(1).tags = {player::LinkTag{0, "torvenil_fla.MainTimeline"}, place(1, kLoaderGraphic, at(283, 441))};
    frame(2).tags = {player::RemoveTag{1}};
    frame(138).tags = {player::LinkTag{kSlogan, "torvenil_fla.S_22"}, place(3, kSlogan, at(160, 264.7))};
    // The title screen's play button, on depth 60.
    frame(300).tags = {place(60, kButton, at(140, 220), "empezarjuego")};
    // Frame 301 removes the slogan and the play button, links the clock and sound clips and places
    // every game piece by instance name. The depths stack the track under the wall, dirt, line and
    // both checkpoints. The car's matrix turns it by 180 degrees at kCarStart.
    frame(301).tags = {player::RemoveTag{3},
                       player::RemoveTag{60},
                       player::LinkTag{kClock, "torvenil_fla.S_42"},
                       player::LinkTag{kSoundClip, "torvenil_fla.S_30"},
                       place(1, kSoundClip, at(-266, 162.05), "sonidos"),
                       place(10, kTrackClip, {}, "asfalto"),
                       place(11, kWallClip, {}, "colision"),
                       place(12, kDirtClip, {}, "tierra"),
                       place(13, kFinishClip, {}, "meta"),
                       place(14, kControl2Clip, {}, "control2"),
                       place(15, kControl1Clip, {}, "control1"),
                       place(70, kClock, at(290, 60), "reloj"),
                       place(78, kCounterText, at(250, 10), "caja_contador"),
                       place(80, kCarClip, {-1, 0, 0, -1, kCarStart.x, kCarStart.y}, "coche"),
                       place(90, kButton, at(0, 450), "bIzquierda"),
                       place(91, kButton, at(40, 450), "bArriba"),
                       place(93, kButton, at(120, 450), "bDerecha")};
    // When left out, bAbajo is never placed, which MissingArrowTest uses to stop the set-up at
    // that button.
    if (options.placeDownArrow) {
        frame(301).tags.emplace_back(place(92, kButton, at(80, 450), "bAbajo"));
    }
    // The win screen removes the sound clip, counter, car and arrow depths, then covers the stage
    // with the background and places reiniciador where the play button stood.
    frame(302).tags = {
        player::RemoveTag{1},  player::RemoveTag{78},      player::RemoveTag{80},
        player::RemoveTag{90}, player::RemoveTag{91},      player::RemoveTag{92},
        player::RemoveTag{93}, place(100, kWinBackground), place(101, kButton, at(140, 220), "reiniciador")};
    return movie;
}

// Classes are registered before the Player is built, and the sound sink and loop 0 are set before
// start(). Frame 1 therefore runs inside the constructor, which is the state PreloaderTest's first
// case sees.
GameFixture::GameFixture(TestMovieOptions options) : movie_(makeTestMovie(options)) {
    player::ClassRegistry classes;
    torvenil_fla::registerClasses(classes);
    player_ = std::make_unique<player::Player>(movie_, std::move(classes), clock_);
    player_->setSoundSink(&sounds_);
    clock_.setLoop(0);
    player_->start();
}

// Throws rather than returning a null reference when the root is of another class.
torvenil_fla::MainTimeline& GameFixture::game() {
    auto* game = dynamic_cast<torvenil_fla::MainTimeline*>(player_->root());
    if (game == nullptr) {
        throw std::logic_error("the main timeline is not a MainTimeline");
    }
    return *game;
}

// The clock reads the new loop number before each runLoop, so after n loops from construction
// loop() is n.
void GameFixture::runLoops(int n) {
    for (int i = 0; i < n; ++i) {
        clock_.setLoop(++loop_);
        player_->runLoop();
    }
}

// Stops after 1000 loops at most. ASSERT_EQ leaves only this helper on failure, so the calling
// test goes on running.
void GameFixture::runUntilMainFrame(int frame) {
    for (int guard = 0; guard < 1000 && root().currentFrame() != frame; ++guard) {
        runLoops(1);
    }
    ASSERT_EQ(root().currentFrame(), frame);
}

// Press and release at one point with no loop in between, which is what a click on the title
// screen needs.
void GameFixture::tap(player::Point at, int finger) {
    press(at, finger);
    release(at, finger);
}

void GameFixture::reachTitleScreen() {
    runUntilMainFrame(300);
}

// Like runUntilMainFrame, a failed assertion here returns only from this helper.
void GameFixture::startGame() {
    reachTitleScreen();
    tap(kPlayButton);
    ASSERT_EQ(root().currentFrame(), 301);
}

// Only the four right angles are accepted. Each one writes the full rotation part and puts the
// translation on the point, replacing any earlier matrix. 180 gives {-1, 0, 0, -1}, the car's
// orientation on frame 301.
void GameFixture::placeCar(player::Point at, int rotationDegrees) {
    Matrix m;
    switch (rotationDegrees) {
        case 0:
            m = {1, 0, 0, 1, at.x, at.y};
            break;
        case 90:
            m = {0, 1, -1, 0, at.x, at.y};
            break;
        case -90:
            m = {0, -1, 1, 0, at.x, at.y};
            break;
        case 180:
            m = {-1, 0, 0, -1, at.x, at.y};
            break;
        default:
            throw std::invalid_argument("placeCar takes 0, 90, -90 or 180 degrees");
    }
    game().coche->setMatrix(m);
}

// Both checkpoints, zero speed and the car on the line make the next loop's step a finish; whether
// it wins still depends on contador being below 30.
void GameFixture::winOnNextLoop() {
    game().controlpaso = 2;
    game().velocidad = 0;
    placeCar(kOnFinishLine);
}

// Hands back the sounds started since the last call and empties the list, so each check sees only
// new starts.
std::vector<std::string> GameFixture::takeSounds() {
    return std::exchange(sounds_.started, {});
}

}  // namespace game_test
