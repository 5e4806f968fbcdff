#include "app/headless_runner.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>
#include <memory>
#include <optional>

#include "app/input_script.hpp"
#include "app/json_writer.hpp"
#include "app/loop_state.hpp"
#include "app/pointer_action.hpp"
#include "app/quoted_word.hpp"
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
            errors << "tambelorina: --shot " << loop
                   << ": cannot draw the stage: " << shownText(failure.what(), kShownPathBytes) << "\n";
        }
        bool allWritten = image.has_value();
        for (; next_ < shots_.size() && shots_[next_].loop == loop; ++next_) {
            if (!image) {
                continue;
            }
            const std::string path = shots_[next_].file.string();
            std::string failure = render::writePng(*image, path);
            if (!failure.empty()) {
                // The path as given may hold anything: say it escaped and cut short.
                const std::string saidPath = "cannot write " + path + ": ";
                if (failure.starts_with(saidPath)) {
                    failure = "cannot write " + shownPath(path) + ": " + failure.substr(saidPath.size());
                }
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

// Why the movie's stage cannot be drawn at `scale` (a side of no pixel, or more than
// cairo's images hold), before anything runs.
std::optional<std::string> undrawableStage(const player::MovieDef& movie, double scale) {
    for (const double side : {movie.width, movie.height}) {
        if (!render::stageImageSide(side, scale)) {
            return "the movie's stage of " + shortestNumberText(movie.width) + " x " +
                   shortestNumberText(movie.height) + " pixels at scale " + shortestNumberText(scale) +
                   " is not from 1 to 32767 pixels a side";
        }
    }
    return std::nullopt;
}

// The touches of the input script as the loops reach them, read from the stream one
// line at a time. A regular file is checked whole before the run (so that a bad line
// runs nothing) and read again as the loops go; the standard input, a pipe or a device
// is read once, as the loops go.
class ScriptFeed {
  public:
    // Opens and checks the script; an error when it cannot be read or holds a bad line.
    std::optional<InputScriptError> open(const std::optional<std::filesystem::path>& input,
                                         std::istream& standardInput, std::int64_t lastLoop) {
        if (!input) {
            return std::nullopt;
        }
        if (*input == "-") {
            reader_.emplace(standardInput, "-", lastLoop);
            return std::nullopt;
        }
        // A pipe or a device (a FIFO, /dev/stdin) cannot be read twice: it is read once,
        // as the loops go, as the standard input is.
        std::error_code ignored;
        if (std::filesystem::is_regular_file(*input, ignored)) {
            if (auto failure = openReader(*input, lastLoop)) {
                return failure;
            }
            for (auto next = reader_->next(); !std::holds_alternative<EndOfScript>(next);
                 next = reader_->next()) {
                if (auto* failure = std::get_if<InputScriptError>(&next)) {
                    return std::move(*failure);
                }
            }
        }
        return openReader(*input, lastLoop);
    }

    // Delivers the touches of `loop`; false, after the message on `errors`, at a bad line.
    bool deliverTouchesOf(std::int64_t loop, player::Player& player, std::ostream& errors) {
        for (;;) {
            if (!pending_ && reader_) {
                auto next = reader_->next();
                if (auto* error = std::get_if<InputScriptError>(&next)) {
                    errors << error->message << "\n";
                    return false;
                }
                if (auto* touch = std::get_if<ScriptedTouch>(&next)) {
                    pending_ = *touch;
                } else {
                    reader_.reset();  // the end of the script
                }
            }
            if (!pending_ || pending_->loop != loop) {
                return true;
            }
            deliverPointer(player, pending_->action, pending_->finger, pending_->x, pending_->y);
            pending_.reset();
        }
    }

  private:
    std::optional<InputScriptError> openReader(const std::filesystem::path& input, std::int64_t lastLoop) {
        auto opened = openInputScript(input);
        if (auto* failure = std::get_if<InputScriptError>(&opened)) {
            return std::move(*failure);
        }
        file_ = std::get<std::ifstream>(std::move(opened));
        reader_.emplace(file_, shownPath(input.string()), lastLoop);
        return std::nullopt;
    }

    std::ifstream file_;
    std::optional<InputScriptReader> reader_;
    std::optional<ScriptedTouch> pending_;
};

}  // namespace

int runHeadless(const HeadlessCommand& command, std::istream& input, std::ostream& output,
                std::ostream& errors) {
    ScriptFeed script;
    if (auto error = script.open(command.input, input, command.frames)) {
        errors << error->message << "\n";
        return 2;
    }

    auto loaded = loadGameMovie(command.content);
    if (auto* error = std::get_if<std::string>(&loaded)) {
        errors << *error << "\n";
        return 2;
    }
    const auto movie = std::get<std::shared_ptr<const player::MovieDef>>(std::move(loaded));

    if (!command.shots.empty()) {
        if (auto error = undrawableStage(*movie, command.scale)) {
            errors << "tambelorina: --scale: " << *error << "\n";
            return 2;
        }
    }

    std::ofstream traceFile;
    std::ostream* trace = nullptr;
    if (command.trace) {
        if (*command.trace == "-") {
            trace = &output;
        } else {
            traceFile.open(*command.trace, std::ios::binary | std::ios::trunc);
            if (!traceFile) {
                errors << "tambelorina: --trace: cannot write " << shownPath(command.trace->string()) << ": "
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
    const render::RenderOptions renderOptions{.keepPictures = command.keepPictures,
                                              .threads = command.threads};
    std::unique_ptr<WindowLikeDrawing> drawing;
    if (command.drawEveryLoop) {
        try {
            drawing = std::make_unique<WindowLikeDrawing>(*movie, command.scale, renderOptions);
        } catch (const std::exception& failure) {
            errors << "tambelorina: --draw: cannot draw the stage: "
                   << shownText(failure.what(), kShownPathBytes) << "\n";
            return 2;
        }
    }
    ShotTaker shots(*movie, command.shots, command.scale, renderOptions);

    int traceFailure = 0;
    bool allShotsWritten = true;
    bool scriptRead = true;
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
            if (!*trace && traceFailure == 0) {
                traceFailure = errno != 0 ? errno : EIO;  // the failed write's reason
            }
        } else {
            sounds.takeStarted();
        }
        if (!script.deliverTouchesOf(loop, player, errors)) {
            scriptRead = false;
            break;
        }
    }

    if (trace != nullptr) {
        errno = 0;
        trace->flush();
        if (!*trace) {
            if (traceFailure == 0) {
                traceFailure = errno != 0 ? errno : EIO;
            }
            errors << "tambelorina: --trace: could not write all of " << shownPath(command.trace->string())
                   << ": " << std::strerror(traceFailure) << "\n";
            return 2;
        }
    }
    return allShotsWritten && scriptRead ? 0 : 2;
}

}  // namespace app
