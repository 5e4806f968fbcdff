#include "app/window/mixer_sound_sink.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <variant>

#include "app/quoted_word.hpp"

namespace app::window {

namespace {

constexpr int kOutputRate = 44100;
constexpr int kOutputChannels = 2;
// About 23 ms at 44.1 kHz: a sound starts within a frame of its cue.
constexpr int kOutputChunkSamples = 1024;

// While it lives, what the process writes to its error stream is dropped. The audio
// libraries under SDL print their own complaints there when no device can be opened
// (ALSA a good eight lines), and the MP3 decoder when a file is damaged; SDL reports the
// same failures through SDL_GetError, which the sink shows in a line of its own.
class QuietStandardError {
  public:
    QuietStandardError() : saved_(dup(STDERR_FILENO)) {
        const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && nowhere >= 0) {
            dup2(nowhere, STDERR_FILENO);
        }
        if (nowhere >= 0) {
            close(nowhere);
        }
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;
    ~QuietStandardError() {
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
    }

  private:
    int saved_;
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
    return true;
}

}  // namespace

std::unique_ptr<MixerSoundSink> MixerSoundSink::open(const player::MovieDef& movie, std::ostream& errors) {
    if (!openAudioDevice()) {
        errors << "tambelorina: no audio device, playing without sound (" << SDL_GetError() << ")\n";
        return nullptr;
    }
    Mix_AllocateChannels(kSoundChannels);

    std::unique_ptr<MixerSoundSink> sink(new MixerSoundSink());
    for (const auto& [id, character] : movie.characters) {
        const auto* sound = std::get_if<player::SoundDef>(&character);
        if (sound == nullptr || sink->chunks_.contains(sound->file)) {
            continue;
        }
        Mix_Chunk* chunk = nullptr;
        {
            // The MP3 decoder prints its own warnings about a damaged file ("Giving up
            // resync..."); the one line below says what it means for the game.
            const QuietStandardError quiet;
            chunk = Mix_LoadWAV(sound->file.c_str());
        }
        if (chunk == nullptr) {
            errors << "tambelorina: " << shownPath(sound->file) << ": cannot decode the sound "
                   << quotedWord(sound->name) << ", playing without it ("
                   << shownText(Mix_GetError(), kShownPathBytes) << ")\n";
            continue;
        }
        sink->chunks_.emplace(sound->file, chunk);
    }
    return sink;
}

MixerSoundSink::~MixerSoundSink() {
    Mix_HaltChannel(-1);
    chunks_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerSoundSink::startSound(const player::SoundDef& sound) {
    const auto found = chunks_.find(sound.file);
    if (found == chunks_.end()) {
        return;  // its file could not be decoded; said so at start-up
    }
    // -1 when every channel is busy: this start is dropped.
    Mix_PlayChannel(-1, found->second.get(), 0);
}

}  // namespace app::window
