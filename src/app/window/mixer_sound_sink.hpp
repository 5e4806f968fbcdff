#pragma once
// The movie's event sounds, played through SDL2_mixer. Every sound file is decoded once,
// when the sink opens; each start plays the sound once on a free mixer channel, so that
// starts overlap, up to kSoundChannels at a time. A start when every channel is busy is
// dropped: the sounds already playing go on.

#include <SDL_mixer.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>

#include "player/definitions.hpp"
#include "player/sinks.hpp"

namespace app::window {

constexpr int kSoundChannels = 16;

class MixerSoundSink final : public player::SoundSink {
  public:
    // Opens the audio device and decodes every sound of the movie. Null, after one line
    // on `errors`, when there is no audio device to open: the game then runs silent. A
    // sound file that cannot be decoded is named in one line on `errors` and stays silent;
    // one that decodes with the decoder's complaints is named in one line and plays what
    // could be decoded. The libraries' own messages never reach the error stream.
    static std::unique_ptr<MixerSoundSink> open(const player::MovieDef& movie, std::ostream& errors);

    MixerSoundSink(const MixerSoundSink&) = delete;
    MixerSoundSink& operator=(const MixerSoundSink&) = delete;
    // Stops every sound, frees the decoded sounds and closes the device.
    ~MixerSoundSink() override;

    void startSound(const player::SoundDef& sound) override;

  private:
    MixerSoundSink() = default;

    struct FreeChunk {
        void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
    };
    // By file: sounds that share a file share its decoded samples.
    std::map<std::string, std::unique_ptr<Mix_Chunk, FreeChunk>> chunks_;
};

}  // namespace app::window
