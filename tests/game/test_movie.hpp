#pragma once
// A small hand-made movie with the layout the game's logic relies on, and a fixture
// that plays it on a virtual clock. Nothing here reads the real content file.
//
// Stage layout (pixels, y down):
//   wall `colision`      (0, 0) to (320, 40)
//   dirt `tierra`        (220, 100) to (320, 300)
//   checkpoint `control1` (0, 100) to (100, 107), alpha 3/255
//   checkpoint `control2` (0, 150) to (100, 157), alpha 3/255
//   finish `meta`        (100, 400) to (200, 407)
//   car `coche`          registration point (150, 440), rotation 180; its rectangle
//                        spans (-6, -8) to (8, 12) around that point, so the point is
//                        off the rectangle's centre
//   arrows               40 × 30 at y 450: left x 0, up x 40, down x 80, right x 120
//   play / restart       40 × 30 at (140, 220)
//
// With `wallPiecesOnAreas`, five more wall pieces overlap the other areas, so that one
// frame can both hit a wall and land on an area (see kWallPieces).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/main_timeline.hpp"
#include "player/clock.hpp"
#include "player/player.hpp"
#include "player/sinks.hpp"

namespace game_test {

struct TestMovieOptions {
    bool placeDownArrow = true;      // false: frame 301 places no `bAbajo`
    bool wallPiecesOnAreas = false;  // true: the wall also holds kWallPieces
};

struct Box {
    double left, top, right, bottom;
};

// Wall pieces that only `wallPiecesOnAreas` adds: over the left end of `control1`, just
// below `control1`, over the left end of `meta`, just below `meta`, and over the dirt.
inline constexpr Box kWallPieces[] = {
    {0, 95, 20, 105}, {30, 112, 50, 118}, {100, 395, 115, 405}, {120, 412, 135, 418}, {300, 100, 320, 110}};

std::shared_ptr<const player::MovieDef> makeTestMovie(const TestMovieOptions& options = {});

inline constexpr player::Point kCarStart{150, 440};
inline constexpr player::Point kLeftArrow{20, 465};
inline constexpr player::Point kUpArrow{60, 465};
inline constexpr player::Point kDownArrow{100, 465};
inline constexpr player::Point kRightArrow{140, 465};
inline constexpr player::Point kPlayButton{160, 235};  // also the restart button
inline constexpr player::Point kOpenTrack{150, 300};   // on none of the five areas
inline constexpr player::Point kOnFinishLine{150, 403};
inline constexpr player::Point kOnControl1{50, 103};
inline constexpr player::Point kOnControl2{50, 153};
inline constexpr player::Point kOnDirt{270, 250};
inline constexpr player::Point kInWall{150, 20};

class RecordingSoundSink : public player::SoundSink {
  public:
    void startSound(const player::SoundDef& sound) override { started.push_back(sound.name); }
    std::vector<std::string> started;
};

class GameFixture : public ::testing::Test {
  protected:
    explicit GameFixture(TestMovieOptions options = {});

    torvenil_fla::MainTimeline& game();
    player::MovieClip& root() { return *player_->root(); }
    player::Player& player() { return *player_; }

    // Runs the next n passes of the frame loop, each at its own loop time.
    void runLoops(int n);
    // Runs loops until the main timeline stands on `frame`; fails the test past a limit.
    void runUntilMainFrame(int frame);
    void tap(player::Point at, int finger = 0);
    void press(player::Point at, int finger = 0) { player_->pointerDown(finger, at.x, at.y); }
    void release(player::Point at, int finger = 0) { player_->pointerUp(finger, at.x, at.y); }

    // From start-up through the intro to the title screen, then a tap on the play button.
    void reachTitleScreen();
    void startGame();
    // Puts the car's registration point at `at` with the heading of `rotationDegrees`
    // (exact matrices for multiples of 90).
    void placeCar(player::Point at, int rotationDegrees = 180);
    // Makes the next loop a win: progress 2, the car on the finish line, standing still.
    void winOnNextLoop();
    // Sounds started during the loops run since the last call.
    std::vector<std::string> takeSounds();

    int loop() const { return loop_; }

    std::shared_ptr<const player::MovieDef> movie_;
    player::VirtualClock clock_;
    RecordingSoundSink sounds_;
    std::unique_ptr<player::Player> player_;

  private:
    int loop_ = 0;
};

}  // namespace game_test
