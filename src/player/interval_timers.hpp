#pragma once
// setInterval and clearInterval. Identifiers count from 1 and are never reused. The
// frame loop looks at the timers once per loop: a timer is due when at least its delay
// (and more than no time at all) has passed since its start or its last call; it is then called once, and its
// next delay counts from that call, so missed time is never made up. clearInterval stops a timer at once,
// also when it would have been due later in the same loop.

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "clock.hpp"

namespace player {

class IntervalTimers {
  public:
    // A delay that is NaN or negative counts as 0. A timer is never due at the time it
    // was started or last called, so it runs at most once per loop. Throws ScriptError
    // once all 2³² − 1 identifiers have been handed out.
    std::uint32_t setInterval(std::function<void()> callback, double delayMs, Microseconds now);
    void clearInterval(std::uint32_t id);
    // Calls the due timers in the order they were started. A ScriptError thrown by a
    // callback ends that call only.
    void runDue(Microseconds now);
    // Identifiers of the running timers, in the order they were started.
    std::vector<std::uint32_t> running() const;

  private:
    struct Timer {
        std::function<void()> callback;
        Microseconds delay = 0;
        Microseconds last = 0;
    };
    std::map<std::uint32_t, Timer> timers_;
    std::uint32_t nextId_ = 1;
};

}  // namespace player
