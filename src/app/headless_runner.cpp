#include "app/headless_runner.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>
#include <memory>
#include <optional>

#include "app/input_script.hpp"
#include "app/loop_state.hpp"
#include "app/pointer_action.hpp"
#include "app/recording_sound_sink.hpp"
#include "app/session.hpp"
#include "app/trace_format.hpp"
#include "app/virtual_clock_game.hpp"
#include "app/window_like_drawing.hpp"
#include "render/stage_renderer.hpp"

namespace app {

namespace {

// Draws the stage once for all the shots of one loop, or takes the picture the window
// would show when every loop is drawn. The renderer is made on the first shot, so that
// runs without shots never load fonts.
class ShotTaker {
  public:
    ShotTaker(const player::MovieDef& movie, std::vector<ShotRequest> shots, double scale,
              render::RenderOptions options)
        : movie_(&movie), shots_(std::move(shots)), scale_(scale), options_(options) {
        std::stable_sort(shots_.begin(), shots_.end(),
                         [](const ShotRequest& l, const ShotRequest& r) { return l.loop < r.loop; });
    }

    // Writes the shots of this loop; false when one of them could not be written.
    // `drawn` is the picture every loop is drawn into, or null to draw the stage here.
    bool takeShotsOf(std::int64_t loop, const player::Stage& stage, const WindowLikeDrawing* drawn,
                     std::ostream& errors) {
        if (next_ >= shots_.size() || shots_[next_].loop != loop) {
            return true;
        }
        std::optional<render::Image> image;
        try {
            if (drawn != nullptr) {
                image = drawn->picture();
            } else {
                if (!renderer_) {
                    renderer_ = std::make_unique<render::StageRenderer>(*movie_, options_);
                }
                image = render::renderStage(*renderer_, stage, scale_);
            }
        } catch (const std::exception& failure) {
            // A stand-in font that is not installed, or cairo out of memory.
            errors << "tambelorina: --shot " << loop << ": cannot draw the stage: " << failure.what() << "\n";
        }
        bool allWritten = image.has_value();
        for (; next_ < shots_.size() && shots_[next_].loop == loop; ++next_) {
            if (!image) {
                continue;
            }
            const std::string failure = render::writePng(*image, shots_[next_].file.string());
            if (!failure.empty()) {
                errors << "tambelorina: --shot " << loop << ": " << failure << "\n";
                allWritten = false;
            }
        }
        return allWritten;
    }

  private:
    const player::MovieDef* movie_;
    std::vector<ShotRequest> shots_;
    double scale_;
    render::RenderOptions options_;
    std::size_t next_ = 0;
    std::unique_ptr<render::StageRenderer> renderer_;
};

}  // namespace

int runHeadless(const HeadlessCommand& command, std::ostream& output, std::ostream& errors) {
    InputScript script;
    if (command.input) {
        auto read = readInputScript(*command.input, command.frames);
        if (auto* error = std::get_if<InputScriptError>(&read)) {
            errors << error->message << "\n";
            return 2;
        }
        script = std::get<InputScript>(std::move(read));
    }

    auto loaded = loadGameMovie(command.content);
    if (auto* error = std::get_if<std::string>(&loaded)) {
        errors << *error << "\n";
        return 2;
    }
    const auto movie = std::get<std::shared_ptr<const player::MovieDef>>(std::move(loaded));

    std::ofstream traceFile;
    std::ostream* trace = nullptr;
    if (command.trace) {
        if (*command.trace == "-") {
            trace = &output;
        } else {
            traceFile.open(*command.trace, std::ios::binary | std::ios::trunc);
            if (!traceFile) {
                errors << "tambelorina: --trace: cannot write " << command.trace->string() << ": "
                       << std::strerror(errno) << "\n";
                return 2;
            }
            trace = &traceFile;
        }
    }

    VirtualClockGame game(movie);
    player::Player& player = game.player();
    RecordingSoundSink sounds;
    player.setSoundSink(&sounds);
    const render::RenderOptions renderOptions{command.keepPictures};
    std::unique_ptr<WindowLikeDrawing> drawing;
    if (command.drawEveryLoop) {
        try {
            drawing = std::make_unique<WindowLikeDrawing>(*movie, command.scale, renderOptions);
        } catch (const std::exception& failure) {
            errors << "tambelorina: --draw: cannot draw the stage: " << failure.what() << "\n";
            return 2;
        }
    }
    ShotTaker shots(*movie, command.shots, command.scale, renderOptions);

    bool allShotsWritten = true;
    auto touch = script.touches.cbegin();
    for (std::int64_t loop = 0; loop <= command.frames; ++loop) {
        game.playNextLoop();
        std::optional<LoopDrawTime> drawTime;
        if (drawing) {
            drawTime = drawing->drawLoop(player.stage());
        }
        allShotsWritten = shots.takeShotsOf(loop, player.stage(), drawing.get(), errors) && allShotsWritten;
        if (trace != nullptr) {
            LoopState state = captureLoopState(player, loop, sounds.takeStarted());
            if (drawTime) {
                state.drawMicroseconds = drawTime->drawMicroseconds;
                state.copyMicroseconds = drawTime->copyMicroseconds;
            }
            *trace << formatTraceLine(state) << '\n';
        } else {
            sounds.takeStarted();
        }
        for (; touch != script.touches.cend() && touch->loop == loop; ++touch) {
            deliverPointer(player, touch->action, touch->finger, touch->x, touch->y);
        }
    }

    if (trace != nullptr) {
        trace->flush();
        if (!*trace) {
            errors << "tambelorina: --trace: could not write all of " << command.trace->string() << "\n";
            return 2;
        }
    }
    return allShotsWritten ? 0 : 2;
}

}  // namespace app
