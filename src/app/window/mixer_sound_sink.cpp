#include "app/window/mixer_sound_sink.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <variant>

#include "app/quoted_word.hpp"

namespace app::window {

namespace {

constexpr int kOutputRate = 44100;
constexpr int kOutputChannels = 2;
// About 23 ms at 44.1 kHz: a sound starts within a frame of its cue.
constexpr int kOutputChunkSamples = 1024;

// While it lives, what the process writes to its error stream is kept aside and never
// shown. The audio libraries under SDL print their own complaints there when no device
// can be opened (ALSA a good eight lines), and the MP3 decoder when a file is damaged
// ("Giving up resync...", "Xing stream size off..."); the sink says what such a failure
// means in one line of its own. Where no file can be made to hold them, they are dropped.
class QuietStandardError {
  public:
    QuietStandardError() : saved_(dup(STDERR_FILENO)), aside_(std::tmpfile()) {
        const int target = aside_ != nullptr ? fileno(aside_) : ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && target >= 0) {
            std::fflush(stderr);
            dup2(target, STDERR_FILENO);
        }
        if (aside_ == nullptr && target >= 0) {
            close(target);
        }
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;
    ~QuietStandardError() {
        restore();
        if (aside_ != nullptr) {
            std::fclose(aside_);
        }
    }

    // Gives the error stream back; true when something was written to it meanwhile.
    bool restore() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            dup2(saved_, STDERR_FILENO);
            close(saved_);
            saved_ = -1;
        }
        struct stat status {};
        return aside_ != nullptr && fstat(fileno(aside_), &status) == 0 && status.st_size > 0;
    }

  private:
    int saved_;
    std::FILE* aside_;
};

// Opens the audio device; SDL_GetError (or Mix_GetError, the same) says why not.
bool openAudioDevice() {
    const QuietStandardError quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return false;
    }
    // The decoders are looked for here; a missing one shows as a file that cannot be
    // decoded, naming the file.
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(kOutputRate, MIX_DEFAULT_FORMAT, kOutputChannels, kOutputChunkSamples) != 0) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(kSoundChannels);
    return true;
}

}  // namespace

std::unique_ptr<MixerSoundSink> MixerSoundSink::open(const player::MovieDef& movie, std::ostream& errors) {
    if (!openAudioDevice()) {
        errors << "tambelorina: no audio device, playing without sound (" << SDL_GetError() << ")\n";
        return nullptr;
    }
    std::unique_ptr<MixerSoundSink> sink(new MixerSoundSink(errors));
    sink->deviceOpen_ = true;
    Mix_QuerySpec(&sink->output_.rate, &sink->output_.format, &sink->output_.channels);
    for (const auto& [id, character] : movie.characters) {
        const auto* sound = std::get_if<player::SoundDef>(&character);
        if (sound == nullptr || sink->chunks_.contains(sound->file)) {
            continue;
        }
        QuietStandardError quiet;
        Mix_Chunk* chunk = Mix_LoadWAV(sound->file.c_str());
        const bool decoderComplained = quiet.restore();
        if (chunk == nullptr) {
            errors << "tambelorina: " << shownPath(sound->file) << ": cannot decode the sound "
                   << quotedWord(sound->name) << ", playing without it ("
                   << shownText(Mix_GetError(), kShownPathBytes) << ")\n";
            continue;
        }
        if (decoderComplained) {
            errors << "tambelorina: " << shownPath(sound->file) << ": the sound " << quotedWord(sound->name)
                   << " is damaged, playing what could be decoded of it\n";
        }
        sink->chunks_.emplace(sound->file, chunk);
    }
    return sink;
}

MixerSoundSink::~MixerSoundSink() {
    closeDevice();
    // Freeing a sound is safe with the device closed.
    chunks_.clear();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool MixerSoundSink::reopenDevice() {
    const QuietStandardError quiet;
    // In exactly the format the sounds were decoded to: SDL converts, should the
    // hardware now want another.
    if (Mix_OpenAudioDevice(output_.rate, output_.format, output_.channels, kOutputChunkSamples, nullptr,
                            0) != 0) {
        return false;
    }
    Mix_AllocateChannels(kSoundChannels);
    deviceOpen_ = true;
    reopenFailureShown_ = false;
    return true;
}

void MixerSoundSink::closeDevice() {
    if (!deviceOpen_) {
        return;
    }
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    deviceOpen_ = false;
}

void MixerSoundSink::startSound(const player::SoundDef& sound) {
    const auto found = chunks_.find(sound.file);
    if (found == chunks_.end()) {
        return;  // its file could not be decoded; said so at start-up
    }
    if (!deviceOpen_ && !reopenDevice()) {
        if (!reopenFailureShown_) {
            *errors_ << "tambelorina: cannot open the audio device again, playing on without sound until it "
                        "can be ("
                     << shownText(SDL_GetError(), kShownPathBytes) << ")\n";
            reopenFailureShown_ = true;
        }
        return;
    }
    silentSince_ = -1;
    // -1 when every channel is busy: this start is dropped.
    Mix_PlayChannel(-1, found->second.get(), 0);
}

void MixerSoundSink::closeDeviceWhileSilent(player::Microseconds now) {
    if (!deviceOpen_) {
        return;
    }
    if (Mix_Playing(-1) > 0) {
        silentSince_ = -1;
    } else if (silentSince_ < 0) {
        silentSince_ = now;
    } else if (now - silentSince_ >= kSilenceBeforeClosing) {
        closeDevice();
        silentSince_ = -1;
    }
}

}  // namespace app::window
