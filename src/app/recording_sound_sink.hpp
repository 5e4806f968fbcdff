#pragma once
// A sound sink that plays nothing and keeps the names of the sounds started, for the
// trace of a headless run.

#include <string>
#include <utility>
#include <vector>

#include "player/definitions.hpp"
#include "player/sinks.hpp"

namespace app {

class RecordingSoundSink : public player::SoundSink {
  public:
    void startSound(const player::SoundDef& sound) override { started_.push_back(sound.name); }

    // The names started since the last call, in order, repeats kept.
    std::vector<std::string> takeStarted() { return std::exchange(started_, {}); }

  private:
    std::vector<std::string> started_;
};

}  // namespace app
