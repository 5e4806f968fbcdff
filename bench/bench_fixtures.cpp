/*
 * Builds the benchmarks' game screen: it loads the shipped movie, plays its timeline on a virtual
 * clock through the intro, and presses the title screen's play button the way a player would. Then
 * it checks that each track area exists and that each fixed arrow-pad point reaches its arrow.
 * GameScreen owns the VirtualClockGame and a pointer to its root cast to the game's timeline.
 * openOrSkip is the only way in, and it marks the benchmark skipped on the first failure.
 */
#include "bench_fixtures.hpp"

#include <string>
#include <variant>

#include "app/probe.hpp"
#include "app/session.hpp"
#include "player/pointer_input.hpp"
#include "player/stage.hpp"

namespace bench {

std::shared_ptr<const player::MovieDef> loadMovieOrSkip(benchmark::State& state) {
    auto loaded = app::loadGameMovie(std::nullopt);
    // The loader returns either an error text or the movie. On an error the benchmark is skipped
    // and the caller gets null.
    if (const auto* error = std::get_if<std::string>(&loaded)) {
        state.SkipWithError(error->c_str());
        return nullptr;
    }
    return std::get<std::shared_ptr<const player::MovieDef>>(std::move(loaded));
}

GameScreen::GameScreen(std::shared_ptr<const player::MovieDef> movie) : played_(std::move(movie)) {
    // One loop is played before the root is read. game_ stays null when the root is not the game's
    // timeline.
    played_.playNextLoop();
    game_ = dynamic_cast<const torvenil_fla::MainTimeline*>(played_.player().root());
}

std::string GameScreen::playToGameScreen() {
    // As a player gets there: the preloader and the intro play until the title screen
    // stops them, then a touch on the play button. (A jump straight to the game screen
    // would leave the preloader's listener behind, which sets the timeline playing on
    // past the game screen at the first loop.)
    constexpr int kTitleScreenFrame = app::kGameScreenFrame - 1;
    // The wait is counted in loops, twice the root's frame count. For example, 120 frames gives up
    // at loop 240.
    const std::int64_t patience = 2 * static_cast<std::int64_t>(player().root()->totalFrames());
    // Waits until the timeline has both reached the frame before the game screen and stopped
    // there.
    while (player().root()->currentFrame() != kTitleScreenFrame || player().root()->isPlaying()) {
        if (played_.loop() == patience) {
            return "the intro never stopped on the title screen";
        }
        runLoop();
    }
    const player::DisplayObject* play = game_->empezarjuego.get();
    if (play == nullptr) {
        return "the title screen has no play button";
    }
    const player::Rectangle box = play->getRect(&player().stage());
    // The centre of the button's box in stage coordinates. For example, x 100 and width 40 give
    // 120.
    const player::Point middle{box.x + box.width / 2, box.y + box.height / 2};
    // Makes sure nothing above the button takes the touch.
    if (player::buttonAt(player().stage(), middle) != play) {
        return "the middle of the play button does not reach it";
    }
    player().pointerDown(0, middle.x, middle.y);
    player().pointerUp(0, middle.x, middle.y);
    // Checked straight after the release, with no loop run in between.
    if (player().root()->currentFrame() != app::kGameScreenFrame) {
        return "the play button did not lead to the game screen";
    }
    return {};
}

bool GameScreen::onWinScreen() const {
    // The win screen is the frame right after the game screen.
    return player().root()->currentFrame() == app::kGameScreenFrame + 1;
}

void GameScreen::runLoop() {
    played_.playNextLoop();
}

std::unique_ptr<GameScreen> GameScreen::openOrSkip(benchmark::State& state) {
    auto movie = loadMovieOrSkip(state);
    if (!movie) {
        return nullptr;
    }
    std::unique_ptr<GameScreen> screen(new GameScreen(std::move(movie)));
    // Checked before playToGameScreen, which dereferences game_.
    if (screen->game_ == nullptr) {
        state.SkipWithError("the movie's main timeline is not the game's");
        return nullptr;
    }
    if (const std::string fault = screen->playToGameScreen(); !fault.empty()) {
        state.SkipWithError(fault.c_str());
        return nullptr;
    }
    for (const auto& [name, area] : trackAreas(screen->game())) {
        if (area == nullptr) {
            state.SkipWithError(("the game screen has no " + std::string(name)).c_str());
            return nullptr;
        }
    }
    const torvenil_fla::MainTimeline& game = screen->game();
    const std::pair<player::Point, const player::DisplayObject*> arrows[] = {
        {kUpArrow, game.bArriba.get()},
        {kDownArrow, game.bAbajo.get()},
        {kRightArrow, game.bDerecha.get()},
        {kLeftArrow, game.bIzquierda.get()}};
    for (const auto& [point, arrow] : arrows) {
        if (arrow == nullptr || player::buttonAt(screen->player().stage(), point) != arrow) {
            state.SkipWithError("a point of the arrow pad reaches no arrow of the game screen");
            return nullptr;
        }
    }
    return screen;
}

void startCircling(GameScreen& screen) {
    player::Player& player = screen.player();
    player.pointerDown(0, kUpArrow.x, kUpArrow.y);
    // Up is held for exactly one loop, then released before Right goes down.
    screen.runLoop();
    player.pointerUp(0, kUpArrow.x, kUpArrow.y);
    player.pointerDown(0, kRightArrow.x, kRightArrow.y);
}

std::array<TrackArea, 5> trackAreas(const torvenil_fla::MainTimeline& game) {
    // Kept in the order the game tests them, which the hit-test benchmarks index by.
    return {{{"colision", game.colision.get()},
             {"tierra", game.tierra.get()},
             {"control1", game.control1.get()},
             {"control2", game.control2.get()},
             {"meta", game.meta.get()}}};
}

}  // namespace bench
