// The game in an SDL2 window: the stage drawn to fit the window, touches and the mouse
// as the pointer, the event sounds through SDL2_mixer, the credits link opened in the
// browser, and one frame loop per period of the movie's frame rate on the wall clock.
// Between loops the program sleeps until the next deadline, and the audio device is
// closed while no sound plays.

#include <SDL.h>

#include <algorithm>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>

#include "app/pointer_action.hpp"
#include "app/quoted_word.hpp"
#include "app/session.hpp"
#include "app/window/frame_pacer.hpp"
#include "app/window/mixer_sound_sink.hpp"
#include "app/window/sdl_handles.hpp"
#include "app/window/sdl_link_opener.hpp"
#include "app/window/sdl_pointer.hpp"
#include "app/window/sdl_video.hpp"
#include "app/window/stage_presenter.hpp"
#include "app/window/window_view.hpp"
#include "app/window_runner.hpp"
#include "player/clock.hpp"
#include "render/stage_renderer.hpp"

namespace app {

namespace {

using namespace app::window;

constexpr const char* kTitle = "tambelorina";

std::optional<PixelSize> usableDisplaySize() {
    SDL_Rect bounds;
    if (SDL_GetDisplayUsableBounds(0, &bounds) != 0) {
        return std::nullopt;
    }
    return PixelSize{bounds.w, bounds.h};
}

WindowView currentView(SDL_Window& window, SDL_Renderer& renderer, const player::MovieDef& movie) {
    PixelSize windowSize;
    SDL_GetWindowSize(&window, &windowSize.width, &windowSize.height);
    PixelSize drawable;
    if (SDL_GetRendererOutputSize(&renderer, &drawable.width, &drawable.height) != 0) {
        drawable = windowSize;
    }
    return makeWindowView(movie.width, movie.height, windowSize, drawable);
}

// What the events between two frames asked for.
struct EventOutcome {
    bool quit = false;
    bool viewChanged = false;
    bool texturesLost = false;
};

void handle(const SDL_Event& event, SdlPointer& pointer, const WindowView& view, player::Player& player,
            EventOutcome& outcome) {
    switch (event.type) {
        case SDL_QUIT:
            outcome.quit = true;
            return;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    outcome.quit = true;
                    return;
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_RESIZED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                    outcome.viewChanged = true;
                    return;
                default:
                    break;
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            outcome.texturesLost = true;
            outcome.viewChanged = true;
            return;
        default:
            break;
    }
    if (const auto step = pointer.translate(event, view)) {
        deliverPointer(player, step->action, step->finger, step->at.x, step->at.y);
    }
}

bool minimised(SDL_Window& window) {
    return (SDL_GetWindowFlags(&window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

// The longest sleep between two looks at the window's events, for a movie so slow that
// its frames are further apart.
constexpr int kLongestSleepMilliseconds = 100;

// Runs a loop whenever one falls due and draws what it changed, until the window is
// closed. Between loops the program sleeps until the next deadline and then takes
// whatever events came meanwhile at once, in the order they came, before that loop:
// the player sees touches only between loops anyway, and one look at the window's
// events per loop is the cheapest way to keep the still title screen near no CPU at all
// (waiting in SDL's event wait reads the display's connection several times over at
// each wake-up). A touch thus acts at most one frame period after it happened, which is
// when its effect would be drawn.
void playUntilClosed(SDL_Window& window, SDL_Renderer& renderer, StagePresenter& presenter,
                     player::Player& player, const player::Clock& clock, FramePacer pacer,
                     MixerSoundSink* sounds) {
    SdlPointer pointer;
    WindowView view = currentView(window, renderer, player.movie());
    // A loop that changed nothing to be seen is not drawn: the title screen stands still
    // while invisible clips play on under it.
    bool redraw = true;     // the view changed or the texture went: draw whatever the stage shows
    bool loopsRan = false;  // since the stage was last looked at
    for (;;) {
        SDL_PumpEvents();
        EventOutcome outcome;
        SDL_Event event;
        bool resized = false;
        while (!outcome.quit && SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
            handle(event, pointer, view, player, outcome);
            if (outcome.viewChanged) {
                // Touches later in the same batch land where the new view puts them.
                view = currentView(window, renderer, player.movie());
                redraw = true;
                resized = true;
                outcome.viewChanged = false;
            }
        }
        if (outcome.quit) {
            return;
        }
        if (outcome.texturesLost) {
            presenter.forgetTexture();
            redraw = true;
        }
        if (resized || outcome.texturesLost) {
            // Once for a batch: dragging a window's edge sends a run of sizes.
            presenter.prepare(player.stage(), view.fit);
        }

        const player::Microseconds now = clock.now();
        if (frameDue(pacer, now)) {
            player.runLoop();
            frameRan(pacer, now);
            loopsRan = true;
            if (sounds != nullptr) {
                sounds->closeDeviceWhileSilent(now);
            }
        }
        if ((redraw || loopsRan) && !minimised(window)) {
            if (redraw || !presenter.showsAsLastTime(player.stage(), view.fit)) {
                presenter.present(player.stage(), view.fit, std::cerr);
            }
            redraw = false;
            loopsRan = false;
        }

        SDL_Delay(static_cast<Uint32>(
            std::min(millisecondsUntilDue(pacer, clock.now()), kLongestSleepMilliseconds)));
    }
}

}  // namespace

int runWindow(const WindowOptions& options) {
    auto loaded = loadGameMovie(options.content);
    if (const auto* error = std::get_if<std::string>(&loaded)) {
        std::cerr << *error << "\n";
        return 2;
    }
    const auto movie = std::get<std::shared_ptr<const player::MovieDef>>(std::move(loaded));

    std::unique_ptr<render::StageRenderer> stageRenderer;
    try {
        stageRenderer = std::make_unique<render::StageRenderer>(*movie);
    } catch (const std::exception& failure) {
        // A stand-in font the movie names that is not installed: the movie cannot be shown
        // here, which is the status of a movie that cannot be loaded.
        std::cerr << "tambelorina: " << shownPath(options.content.string())
                  << ": cannot draw the movie: " << shownText(failure.what(), kShownPathBytes) << "\n";
        return 2;
    }

    // Touches arrive as touches; the mouse should not be turned into touches as well.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // The picture is made on the CPU by cairo, and the renderer only copies it 1:1 into
    // the window, which the software renderer does without starting a GL driver: on a
    // machine without a GPU that driver rasterises in software and costs several times
    // the drawing itself. SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION in the
    // environment still choose otherwise.
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);

    // Declared in the order they are made, so that they are freed in the reverse one:
    // the sounds and the audio device, the texture, the renderer, the window, SDL.
    const SdlVideo video;
    if (!video.ready()) {
        std::cerr << "tambelorina: no display found; to run without a window use --headless (see --help) ("
                  << video.failure() << ")\n";
        return 1;
    }
    const PixelSize size =
        startingWindowSize(movie->width, movie->height, options.scale, usableDisplaySize());
    const WindowPtr window(SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                            size.width, size.height,
                                            SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!window) {
        std::cerr << "tambelorina: cannot open the window: " << SDL_GetError() << "\n";
        return 1;
    }
    const RendererPtr renderer(SDL_CreateRenderer(window.get(), -1, 0));
    if (!renderer) {
        std::cerr << "tambelorina: cannot draw in the window: " << SDL_GetError() << "\n";
        return 1;
    }
    StagePresenter presenter(*renderer, *stageRenderer);

    std::unique_ptr<MixerSoundSink> sounds;
    if (options.mute) {
        std::cerr << "tambelorina: playing without sound (--mute)\n";
    } else {
        sounds = MixerSoundSink::open(*movie, std::cerr);
    }
    SdlLinkOpener links(std::cerr);

    const player::SteadyClock clock;
    const std::unique_ptr<player::Player> player = makeGamePlayer(movie, clock);
    player->setSoundSink(sounds.get());
    player->setLinkOpener(&links);
    player->start();
    // Before the pacing starts: what is made ahead for the window's size delays the
    // first frame, not the ones after it.
    presenter.prepare(player->stage(), currentView(*window, *renderer, *movie).fit);
    FramePacer pacer = startPacing(clock.now(), movie->frameRate);

    playUntilClosed(*window, *renderer, presenter, *player, clock, pacer, sounds.get());
    return 0;
}

}  // namespace app
