#pragma once
// The movie's event sounds, played through SDL2_mixer. Every sound file is decoded once,
// when the sink opens; each start plays the sound once on a free mixer channel, so that
// starts overlap, up to kSoundChannels at a time. A start when every channel is busy is
// dropped: the sounds already playing go on.
//
// The audio device is open only while sounds play and for kSilenceBeforeClosing after:
// an open device has a thread of its own that wakes some 43 times a second to mix, even
// silence. A start while it is closed opens it again first, in the same call, so the
// sound starts when it is asked for; the decoded sounds are kept, and the device is
// opened again in the format they were decoded to.

#include <SDL_mixer.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>

#include "player/clock.hpp"
#include "player/definitions.hpp"
#include "player/sinks.hpp"

namespace app::window {

constexpr int kSoundChannels = 16;
constexpr player::Microseconds kSilenceBeforeClosing = 3'000'000;

class MixerSoundSink final : public player::SoundSink {
  public:
    // Opens the audio device and decodes every sound of the movie. Null, after one line
    // on `errors`, when there is no audio device to open: the game then runs silent. A
    // sound file that cannot be decoded is named in one line on `errors` and stays silent;
    // one that decodes with the decoder's complaints is named in one line and plays what
    // could be decoded. The libraries' own messages never reach the error stream.
    // `errors` must outlive the sink: a later failure to open the device again is said
    // there, once.
    static std::unique_ptr<MixerSoundSink> open(const player::MovieDef& movie, std::ostream& errors);

    MixerSoundSink(const MixerSoundSink&) = delete;
    MixerSoundSink& operator=(const MixerSoundSink&) = delete;
    // Stops every sound, frees the decoded sounds and closes the device.
    ~MixerSoundSink() override;

    // Opens the device again first when it was closed. When it cannot be opened the
    // sound is dropped, and the next start tries again.
    void startSound(const player::SoundDef& sound) override;
    // Called with the time of every frame loop: closes the device once no sound has
    // played for kSilenceBeforeClosing.
    void closeDeviceWhileSilent(player::Microseconds now);
    bool deviceOpen() const { return deviceOpen_; }

  private:
    explicit MixerSoundSink(std::ostream& errors) : errors_(&errors) {}

    // The device's format as first opened, which the decoded sounds are in.
    struct OutputFormat {
        int rate = 0;
        Uint16 format = 0;
        int channels = 0;
    };

    bool reopenDevice();
    void closeDevice();

    std::ostream* errors_;
    OutputFormat output_;
    bool deviceOpen_ = false;
    bool reopenFailureShown_ = false;
    // Since when nothing has played, as far as the loops have seen; -1 while sounds play.
    player::Microseconds silentSince_ = -1;

    struct FreeChunk {
        void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
    };
    // By file: sounds that share a file share its decoded samples.
    std::map<std::string, std::unique_ptr<Mix_Chunk, FreeChunk>> chunks_;
};

}  // namespace app::window
