#pragma once
// What the front ends give the player: where event sounds go and who opens links.

#include <string>

#include "definitions.hpp"

namespace player {

class SoundSink {
  public:
    virtual ~SoundSink() = default;
    // Starts one more instance of an event sound; instances already playing go on.
    virtual void startSound(const SoundDef& sound) = 0;
};

class LinkOpener {
  public:
    virtual ~LinkOpener() = default;
    virtual void openLink(const std::string& url, const std::string& target) = 0;
};

}  // namespace player
