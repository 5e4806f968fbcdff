// Long runs in one process, on the real movie with the game's classes and the player's
// virtual clock, as the headless runner plays it:
//   - a hundred games won and restarted in a row, every one with the recorded lap of
//     scripts/person_two_games.txt; what the player holds must not grow from game to game;
//   - a hundred thousand loops of random touches anywhere, which must never make a script
//     fail and must keep every field of the game within the values it can legally take.
//
// This program counts the heap blocks it holds by replacing the global allocation
// functions, so it is a program of its own.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "app/input_script.hpp"
#include "app/loop_state.hpp"
#include "app/pointer_action.hpp"
#include "app/session.hpp"
#include "app/virtual_clock_game.hpp"
#include "player/display_tree.hpp"
#include "player/event.hpp"
#include "player/player.hpp"

// ---- heap accounting --------------------------------------------------------------------

namespace {

std::atomic<std::int64_t> liveBlocks{0};
std::atomic<std::int64_t> liveBytes{0};

// Each block carries the size asked for in front of it: what malloc hands out for a size
// depends on what is free at the time, so only the sizes asked for add up the same in
// every run.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* allocate(std::size_t size) {
    if (size > std::numeric_limits<std::size_t>::max() - kHeader) {
        throw std::bad_alloc();
    }
    auto* block = static_cast<unsigned char*>(std::malloc(kHeader + size));
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    std::memcpy(block, &size, sizeof size);
    liveBlocks.fetch_add(1, std::memory_order_relaxed);
    liveBytes.fetch_add(static_cast<std::int64_t>(size), std::memory_order_relaxed);
    return block + kHeader;
}

void release(void* user) noexcept {
    if (user == nullptr) {
        return;
    }
    unsigned char* block = static_cast<unsigned char*>(user) - kHeader;
    std::size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    liveBlocks.fetch_sub(1, std::memory_order_relaxed);
    liveBytes.fetch_sub(static_cast<std::int64_t>(size), std::memory_order_relaxed);
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* block) noexcept {
    release(block);
}
void operator delete[](void* block) noexcept {
    release(block);
}
void operator delete(void* block, std::size_t) noexcept {
    release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    release(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    release(block);
}

namespace {

// ---- a game in one process ---------------------------------------------------------------

std::shared_ptr<const player::MovieDef> gameMovie() {
    auto loaded = app::loadGameMovie(std::filesystem::path(TAMBELORINA_CONTENT_DIR));
    if (auto* error = std::get_if<std::string>(&loaded)) {
        throw std::runtime_error(*error);
    }
    return std::get<std::shared_ptr<const player::MovieDef>>(std::move(loaded));
}

// The shipped movie with loop 0 played; touches come between loops.
class Game : public app::VirtualClockGame {
  public:
    Game() : VirtualClockGame(gameMovie()) { playNextLoop(); }

    void touch(app::PointerAction action, int finger, double x, double y) {
        app::deliverPointer(player(), action, finger, x, y);
    }

    int mainFrame() const { return player().root()->currentFrame(); }
};

// What the player holds on its display list.
struct Holdings {
    std::int64_t displayObjects = 0;
    std::int64_t listeners = 0;  // of the event types the game listens to, on every object listed
    std::int64_t timers = 0;

    friend bool operator==(const Holdings&, const Holdings&) = default;
    friend void PrintTo(const Holdings& h, std::ostream* out) {
        *out << h.displayObjects << " display objects, " << h.listeners << " listeners, " << h.timers
             << " timers";
    }
};

Holdings holdingsOf(player::Player& player) {
    Holdings holdings;
    const auto countListeners = [&](const player::DisplayObject& object) {
        for (const char* type : {player::Event::ENTER_FRAME, player::MouseEvent::CLICK,
                                 player::MouseEvent::MOUSE_DOWN, player::MouseEvent::MOUSE_UP}) {
            holdings.listeners += static_cast<std::int64_t>(object.listenerCount(type));
        }
    };
    countListeners(player.stage());
    player::visitDescendants(player.stage(), [&](const player::DisplayObject& object) {
        ++holdings.displayObjects;
        countListeners(object);
    });
    holdings.timers = static_cast<std::int64_t>(player.timers().running().size());
    return holdings;
}

std::vector<app::ScriptedTouch> recordedGames() {
    const std::filesystem::path file = std::filesystem::path(GAME_E2E_SCRIPTS_DIR) / "person_two_games.txt";
    auto parsed = app::readInputScript(file, 1'000'000);
    if (auto* error = std::get_if<app::InputScriptError>(&parsed)) {
        throw std::runtime_error(error->message);
    }
    return std::get<std::vector<app::ScriptedTouch>>(std::move(parsed));
}

// ---- a hundred games in a row ---------------------------------------------------------------

struct WinSample {
    std::int64_t loop = 0;
    Holdings holdings;
    std::int64_t heapBlocks = 0;
    std::int64_t heapBytes = 0;
};

TEST(Soak, AHundredGamesWonAndRestartedHoldNoMoreThanTheFirstOnes) {
    constexpr int kGames = 100;
    const std::vector<app::ScriptedTouch> script = recordedGames();
    Game game;

    // The recording: the first game up to its win, then the win screen's restart tap and
    // the second lap. Every later game replays the second part from its own win on.
    std::vector<app::ScriptedTouch> pending = script;
    std::optional<std::int64_t> recordedWin;
    std::vector<app::ScriptedTouch> rematch;

    std::vector<WinSample> wins;
    wins.reserve(kGames);
    std::vector<Holdings> gameScreens;  // at the first loop of every game
    gameScreens.reserve(kGames + 1);
    std::size_t next = 0;
    const std::int64_t giveUp = 600 * kGames;
    while (static_cast<int>(wins.size()) < kGames && game.loop() < giveUp) {
        const int before = game.mainFrame();
        game.playNextLoop();
        if (before == 301 && game.mainFrame() == 302) {
            const std::int64_t win = game.loop();
            if (!recordedWin) {
                // Split the recording at its first win.
                recordedWin = win;
                rematch.assign(pending.begin() + static_cast<std::ptrdiff_t>(next), pending.end());
            } else if (wins.size() >= 1) {
                pending = rematch;
                for (app::ScriptedTouch& touch : pending) {
                    touch.loop += win - *recordedWin;
                }
                next = 0;
            }
            wins.push_back({win, holdingsOf(game.player()), liveBlocks.load(), liveBytes.load()});
        }
        const int beforeTouches = game.mainFrame();
        for (; next < pending.size() && pending[next].loop == game.loop(); ++next) {
            const app::ScriptedTouch& touch = pending[next];
            game.touch(touch.action, touch.finger, touch.x, touch.y);
        }
        if (beforeTouches != 301 && game.mainFrame() == 301) {
            gameScreens.push_back(holdingsOf(game.player()));
        }
    }

    ASSERT_EQ(wins.size(), static_cast<std::size_t>(kGames))
        << "every game is won, up to loop " << game.loop();
    ASSERT_GE(gameScreens.size(), wins.size());
    EXPECT_EQ(game.player().scriptErrors(), 0);
    const std::int64_t lap = wins[2].loop - wins[1].loop;
    for (std::size_t number = 2; number < wins.size(); ++number) {
        SCOPED_TRACE("game " + std::to_string(number + 1));
        EXPECT_EQ(wins[number].loop - wins[number - 1].loop, lap) << "every game plays the same";
        ASSERT_EQ(gameScreens[number], gameScreens[1]);
        ASSERT_EQ(wins[number].holdings, wins[1].holdings);
        // The second game is the first to have been through a restart; from then on a game
        // leaves exactly what the one before it left.
        ASSERT_EQ(wins[number].heapBlocks, wins[1].heapBlocks);
        ASSERT_EQ(wins[number].heapBytes, wins[1].heapBytes);
    }
    EXPECT_EQ(gameScreens[1].timers, 1) << "one timer runs on the game screen";
    EXPECT_EQ(gameScreens[1].listeners, 2 + 4 * 2) << "mi_funcion, moviendo, each arrow's down and up";
    EXPECT_EQ(wins.back().holdings.timers, 0) << "no timer runs on the win screen";
    EXPECT_EQ(wins.back().holdings.listeners, 2) << "mi_funcion and the restart button's click";
}

// ---- random touches -----------------------------------------------------------------------

bool isWhole(double value) {
    return std::isfinite(value) && value == std::floor(value);
}

bool isWhole(const std::optional<player::Value>& value) {
    return value && value->isNumber() && isWhole(value->toNumber());
}

// Where random fingers go: mostly on or around the buttons, so that games start, cars drive
// and crash and the screens change, and now and then anywhere, on the stage or far off it.
class RandomFingers {
  public:
    explicit RandomFingers(std::uint32_t seed) : bits_(seed) {}

    // A whole number in [0, n), from the generator's own bits so that every library gives
    // the same run for the same seed.
    std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(bits_() % n); }
    double between(double low, double high) {
        return low + (high - low) * (static_cast<double>(bits_()) / 4294967296.0);
    }

    struct Step {
        app::PointerAction action;
        int finger;
        double x, y;
    };

    Step next() {
        static constexpr double kButtons[][2] = {{184, 350}, {184, 400}, {212, 376},
                                                 {156, 376}, {109, 364}, {272, 452}};
        Step step{};
        const std::uint32_t action = below(10);
        step.action = action < 4 ? app::PointerAction::Down
                                 : (action < 8 ? app::PointerAction::Up : app::PointerAction::Move);
        step.finger = below(4) == 0 ? static_cast<int>(1 + below(3)) : 0;
        const std::uint32_t where = below(20);
        if (where < 13) {
            const auto& button = kButtons[below(6)];
            step.x = button[0] + between(-25, 25);
            step.y = button[1] + between(-25, 25);
        } else if (where < 19) {
            step.x = between(-40, 360);
            step.y = between(-40, 520);
        } else {
            step.x = between(-1e9, 1e9);
            step.y = between(-1e9, 1e9);
        }
        return step;
    }

  private:
    std::mt19937 bits_;
};

// Checks one loop's state; returns what is wrong, or "" when every field is legal.
std::string illegalFieldsOf(const app::LoopState& state, std::int64_t setUps) {
    std::string wrong;
    const auto require = [&](bool holds, const char* what) {
        if (!holds) {
            wrong += std::string(what) + "; ";
        }
    };
    const int frame = state.mainFrame.value_or(0);
    require(frame >= 1 && frame <= 302, "main frame within the movie");
    if (setUps == 0) {
        require(state.a && state.a->isUndefined(), "a undefined before the first game");
        require(state.timers.empty(), "no timer before the first game");
        return wrong;
    }
    require(state.a && state.a->isNumber() && state.a->toNumber() == static_cast<double>(setUps),
            "a holds the latest timer's identifier");
    require(isWhole(state.velocidad), "velocidad a whole number");
    require(isWhole(state.contador) && state.contador->toNumber() >= 0,
            "contador a whole number, not negative");
    const double progress =
        state.controlpaso && state.controlpaso->isNumber() ? state.controlpaso->toNumber() : -1;
    require(progress == 0 || progress == 1 || progress == 2, "controlpaso 0, 1 or 2");
    const double command = state.evento && state.evento->isNumber() ? state.evento->toNumber() : -1;
    require(command == 0 || (command >= 37 && command <= 40 && isWhole(command)),
            "evento 0 or an arrow's code");
    const int clock = state.relojFrame.value_or(0);
    require((clock >= 1 && clock <= 23) || (clock >= 26 && clock <= 47), "the clock on a frame it can show");
    if (frame == 301) {
        require(state.enterFrame == std::vector<std::string>{"mi_funcion", "moviendo"},
                "mi_funcion then moviendo on the game screen");
        require(state.timers.size() == 1 && static_cast<double>(state.timers[0]) == state.a->toNumber(),
                "one timer, the one in a");
        require(state.coche.has_value() && state.cajaContador.has_value(), "car and counter display");
        if (state.coche) {
            require(std::isfinite(state.coche->x) && std::isfinite(state.coche->y), "car on a finite place");
            require(state.coche->rotation > -180 && state.coche->rotation <= 180, "heading in (-180, 180]");
        }
        require((state.contador->toNumber() > 30) == (clock >= 26), "the time-out message exactly past 30");
    } else if (frame == 302) {
        require(state.enterFrame == std::vector<std::string>{"mi_funcion"},
                "only mi_funcion on the win screen");
        require(state.timers.empty(), "no timer on the win screen");
        require(progress == 2 && state.contador->toNumber() == 0, "controlpaso 2 and contador 0 after a win");
        require(!state.coche.has_value(), "no car on the win screen");
    } else {
        require(false, "the game never goes back to the title or the intro");
    }
    return wrong;
}

TEST(Soak, AHundredThousandLoopsOfRandomTouchesKeepEveryFieldLegal) {
    constexpr std::int64_t kLoops = 100'000;
    Game game;
    RandomFingers fingers(20261213);
    std::int64_t setUps = 0;
    std::int64_t loopsOnTrack = 0;
    std::int64_t crashes = 0;
    int previousFrame = game.mainFrame();
    for (std::int64_t loop = 1; loop <= kLoops; ++loop) {
        game.playNextLoop();
        const int frame = game.mainFrame();
        if (frame == 301 && previousFrame != 301) {
            ++setUps;
        }
        previousFrame = frame;
        const app::LoopState state = app::captureLoopState(game.player(), loop, {});
        const std::string wrong = illegalFieldsOf(state, setUps);
        ASSERT_EQ(wrong, "") << "loop " << loop;
        ASSERT_EQ(game.player().scriptErrors(), 0) << "loop " << loop;
        loopsOnTrack += frame == 301 ? 1 : 0;
        crashes += state.sonidosFrame.value_or(0) > 1 ? 1 : 0;

        // A touch in about one loop of three, now and then two or three at once.
        for (std::uint32_t n = fingers.below(6); n >= 4; --n) {
            const RandomFingers::Step step = fingers.next();
            game.touch(step.action, step.finger, step.x, step.y);
        }
    }
    // The run reached what it is meant to shake.
    EXPECT_GE(setUps, 1);
    EXPECT_GT(loopsOnTrack, kLoops / 2);
    EXPECT_GT(crashes, 0) << "the car met a wall";
}

}  // namespace
