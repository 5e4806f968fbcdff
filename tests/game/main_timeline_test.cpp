/*
 * Checks the MainTimeline's named instance slots and its state before any frame script. Before
 * then its numbers are NaN, contador and a are undefined and no slot is bound. setInstanceField
 * fills a slot only when the name exists and the object's type fits. Each screen binds its own set
 * of placed instances, while the same MainTimeline object lives on across screens.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "test_movie.hpp"

namespace game_test {
namespace {

using MainTimelineTest = GameFixture;

// Collects only the names of slots that hold an object, so the checks compare sets and ignore slot
// order.
std::set<std::string> boundFields(const torvenil_fla::MainTimeline& game) {
    std::set<std::string> names;
    for (const auto& [name, object] : game.instanceFields()) {
        if (object != nullptr) {
            names.emplace(name);
        }
    }
    return names;
}

// No loop has run, so only the state before frame 1's script is visible.
TEST_F(MainTimelineTest, StartsWithNaNNumbersUndefinedCounterAndNoInstances) {
    auto& g = game();
    EXPECT_TRUE(std::isnan(g.xx));
    EXPECT_TRUE(std::isnan(g.yy));
    EXPECT_TRUE(std::isnan(g.velocidad));
    EXPECT_TRUE(std::isnan(g.controlpaso));
    EXPECT_TRUE(std::isnan(g.evento));
    EXPECT_TRUE(g.contador.isUndefined());
    EXPECT_TRUE(g.a.isUndefined());
    EXPECT_TRUE(boundFields(g).empty());
}

TEST_F(MainTimelineTest, ListsTheSixteenInstanceFieldsInDeclaredOrder) {
    std::vector<std::string> names;
    for (const auto& [name, object] : game().instanceFields()) {
        names.emplace_back(name);
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"colision", "caja_contador", "reiniciador", "coche", "tierra",
                                        "reloj", "bArriba", "control2", "bDerecha", "control1", "asfalto",
                                        "empezarjuego", "bAbajo", "meta", "sonidos", "bIzquierda"}));
}

// A wrongly typed object clears the slot to null instead of keeping the old binding. An unknown
// name or the empty name changes no slot at all.
TEST_F(MainTimelineTest, BindsInstancesByNameAndOnlyWithTheFieldsType) {
    startGame();
    auto& g = game();
    const auto text = g.caja_contador;
    const auto car = g.coche;

    g.setInstanceField("coche", text);  // a text field is no clip
    EXPECT_EQ(g.coche, nullptr);
    g.setInstanceField("coche", car);
    EXPECT_EQ(g.coche, car);
    g.setInstanceField("bArriba", car);  // a clip is no button
    EXPECT_EQ(g.bArriba, nullptr);
    g.setInstanceField("caja_contador", nullptr);
    EXPECT_EQ(g.caja_contador, nullptr);

    const auto before = g.instanceFields();
    g.setInstanceField("decoracion", car);
    g.setInstanceField("", car);
    EXPECT_EQ(g.instanceFields(), before);
}

// The title screen binds only the play button and frame 301 binds fourteen slots. Frame 302 keeps
// the track pieces and clock still on the stage and adds reiniciador, while the removed counter,
// car, sound clip and arrows drop out.
TEST_F(MainTimelineTest, EachScreenBindsItsOwnInstances) {
    reachTitleScreen();
    EXPECT_EQ(boundFields(game()), (std::set<std::string>{"empezarjuego"}));

    tap(kPlayButton);
    EXPECT_EQ(boundFields(game()),
              (std::set<std::string>{"colision", "caja_contador", "coche", "tierra", "reloj", "bArriba",
                                     "control2", "bDerecha", "control1", "asfalto", "bAbajo", "meta",
                                     "sonidos", "bIzquierda"}));

    auto* const sameObject = &game();
    winOnNextLoop();
    runLoops(1);
    EXPECT_EQ(boundFields(game()), (std::set<std::string>{"colision", "asfalto", "tierra", "meta", "control1",
                                                          "control2", "reloj", "reiniciador"}));

    // A restart returns to frame 301 on the same object and binds the fourteen game slots again
    // without reiniciador.
    tap(kPlayButton);
    EXPECT_EQ(&game(), sameObject);
    EXPECT_EQ(boundFields(game()).count("reiniciador"), 0U);
    EXPECT_EQ(boundFields(game()).size(), 14U);
}

}  // namespace
}  // namespace game_test
