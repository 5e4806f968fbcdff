// The game's per-loop cost on the game screen, and the time from a cold start to the
// first drawn frame.
//
// Before timing, each driving benchmark plays one minute of the same driving and checks
// that it truly drives: the steering and movement listeners move the car, the lap
// counter's timer ticks, and the driving does what it is there for (turns, crashes or
// won laps). What that minute saw is reported with the timing (the counters named
// check_*); a benchmark whose driving falls short fails.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "app/session.hpp"
#include "app/window_like_drawing.hpp"
#include "bench_fixtures.hpp"
#include "lap_driver.hpp"
#include "player/clock.hpp"
#include "render/stage_renderer.hpp"

namespace {

// What a stretch of driving did.
struct Drive {
    double travelPx = 0;  // along the car's path, loop by loop
    std::int64_t turns = 0;
    std::int64_t crashes = 0;  // loops in which a moving car stopped dead without winning
    std::int64_t timerTicks = 0;
    std::int64_t wins = 0;
    bool stuck = false;
};

// Plays `loops` loops with `playLoop` (which returns false when the driving cannot go
// on) and watches the car, its speed and the lap counter.
template <typename PlayLoop>
Drive watchDriving(bench::GameScreen& screen, std::int64_t loops, PlayLoop playLoop) {
    const torvenil_fla::MainTimeline& game = screen.game();
    Drive drive;
    for (std::int64_t i = 0; i < loops; ++i) {
        // The car goes with the game screen; a loop that starts on the win screen
        // starts the game again, which puts the car back on the start line.
        const bool wasDriving = !screen.onWinScreen() && game.coche;
        const double x = wasDriving ? game.coche->x() : 0;
        const double y = wasDriving ? game.coche->y() : 0;
        const double rotation = wasDriving ? game.coche->rotation() : 0;
        const double speed = game.velocidad;
        const double count = game.contador.toNumber();
        if (!playLoop()) {
            drive.stuck = true;
            break;
        }
        if (screen.onWinScreen()) {
            ++drive.wins;
            continue;
        }
        if (!wasDriving || !game.coche) {
            continue;
        }
        drive.travelPx += std::hypot(game.coche->x() - x, game.coche->y() - y);
        drive.turns += game.coche->rotation() != rotation ? 1 : 0;
        drive.crashes += speed != 0 && game.velocidad == 0 ? 1 : 0;
        drive.timerTicks += game.contador.toNumber() > count ? 1 : 0;
    }
    return drive;
}

// One minute of play at the movie's frame rate.
std::int64_t loopsInAMinute(const bench::GameScreen& screen) {
    return std::llround(screen.player().movie().frameRate * 60);
}

// What a benchmark's driving must do besides travel while the timer ticks.
struct Expected {
    bool turns = false;
    bool crashes = false;
    bool wins = false;
};

// Reports the minute of driving; false (the benchmark failed) when it did not drive as
// expected.
bool reportDrive(benchmark::State& state, const Drive& drive, Expected expected) {
    state.counters["check_travel_px"] = drive.travelPx;
    state.counters["check_turns"] = static_cast<double>(drive.turns);
    state.counters["check_crashes"] = static_cast<double>(drive.crashes);
    state.counters["check_timer_ticks"] = static_cast<double>(drive.timerTicks);
    state.counters["check_wins"] = static_cast<double>(drive.wins);
    std::string fault;
    if (drive.stuck) {
        fault = "the restart button did not lead back to the game screen";
    } else if (drive.travelPx == 0) {
        fault = "the car never moved";
    } else if (drive.timerTicks == 0) {
        fault = "the lap counter's timer never ticked";
    } else if (expected.turns && drive.turns == 0) {
        fault = "the car never turned";
    } else if (expected.crashes && drive.crashes == 0) {
        fault = "the car never crashed";
    } else if (expected.wins && drive.wins == 0) {
        fault = "no lap was won";
    }
    if (!fault.empty()) {
        state.SkipWithError(("not driving: " + fault).c_str());
        return false;
    }
    return true;
}

// Laps driven as a player drives them: along the lane, turning through the bends, over
// the checkpoints and the finish line, winning lap after lap.
void BM_GameScreenLoop(benchmark::State& state) {
    const auto screen = bench::GameScreen::openOrSkip(state);
    if (!screen) {
        return;
    }
    bench::LapDriver driver;
    const auto drive = [&] {
        return bench::driveOneLoop(*screen, driver) != bench::DrivenLoop::StuckOnWinScreen;
    };
    if (!reportDrive(state, watchDriving(*screen, loopsInAMinute(*screen), drive),
                     {.turns = true, .wins = true})) {
        return;
    }
    for (auto _ : state) {
        if (!drive()) {
            state.SkipWithError("not driving: the restart button did not lead back to the game screen");
            break;
        }
    }
}
BENCHMARK(BM_GameScreenLoop)->Unit(benchmark::kMicrosecond);

// Loops with the arrows left as `press` leaves them: a minute is watched first, and the
// timing goes on only when the driving did what `expected` asks of it.
template <typename Press>
void timeLoopsWithArrowsHeld(benchmark::State& state, Press press, Expected expected) {
    const auto screen = bench::GameScreen::openOrSkip(state);
    if (!screen) {
        return;
    }
    press(*screen);
    const auto play = [&] {
        screen->runLoop();
        return true;
    };
    if (!reportDrive(state, watchDriving(*screen, loopsInAMinute(*screen), play), expected)) {
        return;
    }
    for (auto _ : state) {
        screen->runLoop();
    }
}

// Up held and nothing else: the car speeds up without limit and crashes into the wall
// ahead again and again, each crash throwing it back and playing the crash sound.
void BM_GameScreenLoopIntoWalls(benchmark::State& state) {
    timeLoopsWithArrowsHeld(state,
                            [](bench::GameScreen& screen) {
                                screen.player().pointerDown(0, bench::kUpArrow.x, bench::kUpArrow.y);
                            },
                            {.crashes = true});
}
BENCHMARK(BM_GameScreenLoopIntoWalls)->Unit(benchmark::kMicrosecond);

// Driving without crashes: speed 1 and Right held, so the car circles on the lane by
// its start, over the finish line now and then, touching neither the dirt nor a wall.
void BM_GameScreenLoopCircling(benchmark::State& state) {
    timeLoopsWithArrowsHeld(state, bench::startCircling, {.turns = true});
}
BENCHMARK(BM_GameScreenLoopCircling)->Unit(benchmark::kMicrosecond);

// The movie file read and the game's player made and started (loop 0), as the program
// starts; no movie when the file cannot be read (the benchmark is then skipped).
struct StartedGame {
    std::shared_ptr<const player::MovieDef> movie;
    std::unique_ptr<player::VirtualClock> clock;
    std::unique_ptr<player::Player> player;
};

StartedGame startGame(benchmark::State& state) {
    StartedGame game;
    game.movie = bench::loadMovieOrSkip(state);
    if (game.movie) {
        game.clock = std::make_unique<player::VirtualClock>(game.movie->frameRate);
        game.player = app::makeGamePlayer(game.movie, *game.clock);
        game.player->start();
    }
    return game;
}

// Reading the movie file, making the player, loop 0 and drawing it with nothing drawn
// before, at the scale given (stage pixels to device pixels).
void BM_StartUpToFirstDrawnFrame(benchmark::State& state) {
    const auto scale = static_cast<double>(state.range(0));
    for (auto _ : state) {
        const StartedGame game = startGame(state);
        if (!game.movie) {
            return;
        }
        render::StageRenderer renderer(*game.movie);
        benchmark::DoNotOptimize(render::renderStage(renderer, game.player->stage(), scale));
    }
}
BENCHMARK(BM_StartUpToFirstDrawnFrame)->ArgName("scale")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// As a window starts: its picture and what the renderer makes ahead for its size come
// before loop 0 is drawn, and count here.
void BM_StartUpToFirstDrawnFramePrepared(benchmark::State& state) {
    const auto scale = static_cast<double>(state.range(0));
    for (auto _ : state) {
        const StartedGame game = startGame(state);
        if (!game.movie) {
            return;
        }
        app::WindowLikeDrawing drawing(*game.movie, scale);
        benchmark::DoNotOptimize(drawing.drawLoop(game.player->stage()));
    }
}
BENCHMARK(BM_StartUpToFirstDrawnFramePrepared)
    ->ArgName("scale")
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond);

}  // namespace
