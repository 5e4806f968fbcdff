/*
 * Follows the three screens after the intro: the title on frame 300 waits for a click on
 * empezarjuego, frame 301 runs the game, and a win jumps to frame 302, which stops the game and
 * offers reiniciador. The tests check that a click needs press and release on the same button.
 * They check that repeated taps and restarts leave exactly one timer and one of each listener.
 * They also check what a held arrow keeps doing to velocidad on the win screen, where the car is
 * gone.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "test_movie.hpp"

namespace game_test {
namespace {

using ScreensTest = GameFixture;
using Names = std::vector<std::string>;
using player::Event;
using player::MouseEvent;

// A press on the button released elsewhere, or a press elsewhere released on it, is no click, so
// the title screen stays on frame 300.
TEST_F(ScreensTest, TitleScreenWaitsForATapThatBeginsAndEndsOnThePlayButton) {
    reachTitleScreen();
    runLoops(30);
    EXPECT_EQ(root().currentFrame(), 300);
    EXPECT_EQ(game().empezarjuego->listenerNames(MouseEvent::CLICK), Names{"empezadorjuego"});

    press(kPlayButton);
    release(kOpenTrack);
    press(kOpenTrack);
    release(kPlayButton);
    EXPECT_EQ(root().currentFrame(), 300);

    tap(kPlayButton);
    EXPECT_EQ(root().currentFrame(), 301);
    EXPECT_FALSE(root().isPlaying());
    EXPECT_EQ(game().empezarjuego, nullptr);
}

// The first tap already removed the play button, so the second tap finds nothing to click and
// starts no second timer.
TEST_F(ScreensTest, TwoQuickTapsOnPlaySetTheGameUpOnce) {
    reachTitleScreen();
    tap(kPlayButton);
    tap(kPlayButton);
    EXPECT_EQ(player().timers().running().size(), 1U);
    EXPECT_EQ(game().a, player::Value(1.0));
}

// A win clears the timer and leaves only mi_funcion on the root. It resets contador to 0 and keeps
// controlpaso at 2. Sixty further loops change none of this.
TEST_F(ScreensTest, AWinStopsTheGameAndShowsTheWinScreen) {
    startGame();
    runLoops(30);
    winOnNextLoop();
    runLoops(1);

    EXPECT_EQ(root().currentFrame(), 302);
    EXPECT_FALSE(root().isPlaying());
    EXPECT_EQ(game().reiniciador->listenerNames(MouseEvent::CLICK), Names{"empezador"});
    EXPECT_EQ(root().listenerNames(Event::ENTER_FRAME), Names{"mi_funcion"});
    EXPECT_TRUE(player().timers().running().empty());
    EXPECT_EQ(game().controlpaso, 2);
    EXPECT_EQ(game().velocidad, 0);
    EXPECT_EQ(game().contador, player::Value(0.0));
    EXPECT_EQ(game().a, player::Value(1.0));  // the cleared timer's identifier stays

    runLoops(60);
    EXPECT_EQ(root().currentFrame(), 302);
    EXPECT_EQ(game().contador, player::Value(0.0));
    EXPECT_EQ(player().scriptErrors(), 0);
}

// Each restart must start a fresh timer whose id is larger than the last one, with only that timer
// running. Each listener list must hold a single entry, so a restart never stacks duplicates on
// the ones before it.
TEST_F(ScreensTest, EveryRestartWiresOneOfEachListenerAndOneNewTimer) {
    startGame();
    std::vector<std::uint32_t> timerIds{game().a.toUint32()};
    for (int restart = 0; restart < 4; ++restart) {
        press(kUpArrow);  // still held at the win
        runLoops(3);
        winOnNextLoop();
        runLoops(1);
        ASSERT_EQ(root().currentFrame(), 302);
        release(kUpArrow);
        tap(kPlayButton);  // the restart button stands where the play button stood
        ASSERT_EQ(root().currentFrame(), 301);

        auto& g = game();
        EXPECT_EQ(g.reiniciador, nullptr);
        EXPECT_EQ(root().listenerNames(Event::ENTER_FRAME), (Names{"mi_funcion", "moviendo"}));
        ASSERT_EQ(player().timers().running().size(), 1U);
        EXPECT_EQ(player().timers().running()[0], g.a.toUint32());
        EXPECT_GT(g.a.toUint32(), timerIds.back());
        timerIds.push_back(g.a.toUint32());
        EXPECT_EQ(g.bArriba->listenerNames(MouseEvent::MOUSE_DOWN), Names{"moverArriba"});
        EXPECT_EQ(g.bAbajo->listenerNames(MouseEvent::MOUSE_DOWN), Names{"moverAbajo"});
        EXPECT_EQ(g.bDerecha->listenerNames(MouseEvent::MOUSE_DOWN), Names{"moverDerecha"});
        EXPECT_EQ(g.bIzquierda->listenerNames(MouseEvent::MOUSE_DOWN), Names{"moverIzquierda"});
        for (const auto& arrow : {g.bArriba, g.bAbajo, g.bDerecha, g.bIzquierda}) {
            EXPECT_EQ(arrow->listenerNames(MouseEvent::MOUSE_UP), Names{"pararmovimiento"});
        }
        EXPECT_EQ(g.velocidad, 0);
        EXPECT_EQ(g.evento, 0);
        EXPECT_EQ(g.controlpaso, 0);
        EXPECT_EQ(g.contador, player::Value(0.0));
        EXPECT_EQ(g.coche->x(), kCarStart.x);
        EXPECT_EQ(g.coche->y(), kCarStart.y);
        EXPECT_EQ(g.coche->rotation(), 180);
        EXPECT_EQ(g.caja_contador->text(), "");
    }

    // One call of each listener per frame: one frame of Up gives speed 1 and a 1 px step.
    press(kUpArrow);
    runLoops(1);
    EXPECT_EQ(game().velocidad, 1);
    EXPECT_EQ(game().coche->y(), kCarStart.y - 1);
    EXPECT_EQ(player().scriptErrors(), 0);
}

// The arrow held when the win comes, and the velocidad expected after each loop on the win screen.
struct HeldAtWin {
    player::Point arrow;
    std::vector<double> speedsOnWinScreen;
};

class WinScreenControlsTest : public GameFixture, public ::testing::WithParamInterface<HeldAtWin> {};

// The release lands on the win screen with no arrow under it, so the held command keeps changing
// velocidad every loop. Only the restart tap sets velocidad and evento back to 0, and the next
// loop leaves the car on its start point.
TEST_P(WinScreenControlsTest, TheHeldCommandGoesOnWithoutTheCarUntilTheRestart) {
    startGame();
    press(GetParam().arrow);
    winOnNextLoop();
    runLoops(1);
    ASSERT_EQ(root().currentFrame(), 302);
    ASSERT_EQ(game().coche, nullptr);
    release(GetParam().arrow);  // over the win screen: the arrows hear nothing

    for (double expected : GetParam().speedsOnWinScreen) {
        runLoops(1);
        EXPECT_EQ(game().velocidad, expected);
    }
    EXPECT_EQ(player().scriptErrors(), 0);

    tap(kPlayButton);
    EXPECT_EQ(game().velocidad, 0);
    EXPECT_EQ(game().evento, 0);
    runLoops(1);
    EXPECT_EQ(game().coche->x(), kCarStart.x);
    EXPECT_EQ(game().coche->y(), kCarStart.y);
}

// Up climbs by 1 per loop through all eight loops, Down falls by 1 to -6 and holds there, and
// Right and Left never change the speed.
INSTANTIATE_TEST_SUITE_P(Arrows, WinScreenControlsTest,
                         ::testing::Values(HeldAtWin{kUpArrow, {1, 2, 3, 4, 5, 6, 7, 8}},
                                           HeldAtWin{kDownArrow, {-1, -2, -3, -4, -5, -6, -6, -6}},
                                           HeldAtWin{kRightArrow, {0, 0, 0}},
                                           HeldAtWin{kLeftArrow, {0, 0, 0}}));

}  // namespace
}  // namespace game_test
