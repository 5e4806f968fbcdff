#pragma once
// Time for the frame loop, in whole microseconds since the movie started.

#include <chrono>
#include <cstdint>

namespace player {

using Microseconds = std::int64_t;

class Clock {
  public:
    virtual ~Clock() = default;
    virtual Microseconds now() const = 0;
};

// Test time: loop k happens at k × 1000 / 24 ms, cut to whole microseconds, so that
// every 24 loops are exactly one second.
class VirtualClock : public Clock {
  public:
    explicit VirtualClock(double frameRate = 24.0) : frameRate_(frameRate) {}
    Microseconds now() const override { return timeOfLoop(loop_); }
    Microseconds timeOfLoop(std::int64_t loop) const;
    void setLoop(std::int64_t loop) { loop_ = loop; }
    std::int64_t loop() const { return loop_; }

  private:
    double frameRate_;
    std::int64_t loop_ = 0;
};

// Wall-clock time for the window.
class SteadyClock : public Clock {
  public:
    SteadyClock() : start_(std::chrono::steady_clock::now()) {}
    Microseconds now() const override {
        return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                     start_)
            .count();
    }

  private:
    std::chrono::steady_clock::time_point start_;
};

}  // namespace player
