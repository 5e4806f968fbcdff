#include "app/window/mixer_sound_sink.hpp"

#include <SDL.h>

#include <variant>

namespace app::window {

namespace {

constexpr int kOutputRate = 44100;
constexpr int kOutputChannels = 2;
// About 23 ms at 44.1 kHz: a sound starts within a frame of its cue.
constexpr int kOutputChunkSamples = 1024;

}  // namespace

std::unique_ptr<MixerSoundSink> MixerSoundSink::open(const player::MovieDef& movie, std::ostream& errors) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        errors << "tambelorina: no audio device, playing without sound (" << SDL_GetError() << ")\n";
        return nullptr;
    }
    // The decoders are looked for here; a missing one shows as a file that cannot be
    // decoded below, naming the file.
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(kOutputRate, MIX_DEFAULT_FORMAT, kOutputChannels, kOutputChunkSamples) != 0) {
        errors << "tambelorina: no audio device, playing without sound (" << Mix_GetError() << ")\n";
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kSoundChannels);

    std::unique_ptr<MixerSoundSink> sink(new MixerSoundSink());
    for (const auto& [id, character] : movie.characters) {
        const auto* sound = std::get_if<player::SoundDef>(&character);
        if (sound == nullptr || sink->chunks_.contains(sound->file)) {
            continue;
        }
        Mix_Chunk* chunk = Mix_LoadWAV(sound->file.c_str());
        if (chunk == nullptr) {
            errors << "tambelorina: " << sound->file << ": cannot decode the sound \"" << sound->name
                   << "\", playing without it: " << Mix_GetError() << "\n";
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
