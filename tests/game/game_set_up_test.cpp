/*
 * Checks what a tap on the play button sets up on frame 301. The numbers are zeroed, one interval
 * timer starts, the root gets its enter-frame listeners and the four arrow buttons get their press
 * and release listeners. A second case builds the movie without the down arrow. It checks that the
 * set-up stops where that button is first used, leaving exactly one script error and every later
 * step undone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "test_movie.hpp"

namespace game_test {
namespace {

using GameSetUpTest = GameFixture;
using Names = std::vector<std::string>;
using player::Event;
using player::MouseEvent;

// Right after the set-up xx and yy are still NaN; only the loops that follow write them.
TEST_F(GameSetUpTest, FirstSetUpGivesTheStartStateAndWiresEverything) {
    startGame();
    auto& g = game();
    EXPECT_FALSE(root().isPlaying());
    EXPECT_EQ(g.velocidad, 0);
    EXPECT_EQ(g.controlpaso, 0);
    EXPECT_EQ(g.evento, 0);
    EXPECT_EQ(g.contador, player::Value(0.0));
    EXPECT_TRUE(std::isnan(g.xx));
    EXPECT_TRUE(std::isnan(g.yy));
    // The first timer gets id 1, and a holds that same id.
    EXPECT_EQ(player().timers().running(), (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(g.a, player::Value(1.0));
    // The expected order, mi_funcion then moviendo, is part of the check.
    EXPECT_EQ(root().listenerNames(Event::ENTER_FRAME), (Names{"mi_funcion", "moviendo"}));
    EXPECT_EQ(g.bArriba->listenerNames(MouseEvent::MOUSE_DOWN), Names{"moverArriba"});
    EXPECT_EQ(g.bAbajo->listenerNames(MouseEvent::MOUSE_DOWN), Names{"moverAbajo"});
    EXPECT_EQ(g.bDerecha->listenerNames(MouseEvent::MOUSE_DOWN), Names{"moverDerecha"});
    EXPECT_EQ(g.bIzquierda->listenerNames(MouseEvent::MOUSE_DOWN), Names{"moverIzquierda"});
    for (const auto& arrow : {g.bArriba, g.bAbajo, g.bDerecha, g.bIzquierda}) {
        EXPECT_EQ(arrow->listenerNames(MouseEvent::MOUSE_UP), Names{"pararmovimiento"});
    }

    // With speed 0 the twenty loops leave the car on kCarStart, set xx and yy to 0 and keep the
    // timeline on frame 301 without errors.
    runLoops(20);
    EXPECT_EQ(g.coche->x(), kCarStart.x);
    EXPECT_EQ(g.coche->y(), kCarStart.y);
    EXPECT_EQ(g.xx, 0);
    EXPECT_EQ(g.yy, 0);
    EXPECT_EQ(root().currentFrame(), 301);
    EXPECT_EQ(player().scriptErrors(), 0);
}

class MissingArrowTest : public GameFixture {
  protected:
    MissingArrowTest() : GameFixture(TestMovieOptions{.placeDownArrow = false}) {}
};

// The up arrow has its MOUSE_DOWN listener but the right arrow does not, so the set-up stopped
// between them, at bAbajo. That is why velocidad and evento are already 0 while contador, a, the
// timer, the MOUSE_UP listeners and the enter-frame listeners were never set.
TEST_F(MissingArrowTest, AMissingArrowEndsTheSetUpAtThatButton) {
    reachTitleScreen();
    tap(kPlayButton);
    auto& g = game();
    ASSERT_EQ(root().currentFrame(), 301);
    EXPECT_EQ(player().scriptErrors(), 1);
    EXPECT_EQ(g.velocidad, 0);
    EXPECT_EQ(g.evento, 0);
    EXPECT_EQ(g.bArriba->listenerNames(MouseEvent::MOUSE_DOWN), Names{"moverArriba"});
    EXPECT_FALSE(g.bDerecha->hasEventListener(MouseEvent::MOUSE_DOWN));
    EXPECT_FALSE(g.bArriba->hasEventListener(MouseEvent::MOUSE_UP));
    EXPECT_FALSE(root().hasEventListener(Event::ENTER_FRAME));
    EXPECT_TRUE(player().timers().running().empty());
    EXPECT_TRUE(g.contador.isUndefined());
    EXPECT_TRUE(g.a.isUndefined());

    // No timer and no enter-frame listener are left to run game script, so later loops add no
    // errors.
    runLoops(30);
    EXPECT_EQ(player().scriptErrors(), 1);
}

}  // namespace
}  // namespace game_test
