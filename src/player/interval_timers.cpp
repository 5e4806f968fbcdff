#include "interval_timers.hpp"

#include <cmath>
#include <limits>

#include "errors.hpp"

namespace player {

namespace {

Microseconds delayInMicroseconds(double delayMs) {
    if (!(delayMs > 0.0)) {
        return 0;  // NaN and negative delays count as none
    }
    const double micros = std::ceil(delayMs * 1000.0);
    constexpr auto kLatest = std::numeric_limits<Microseconds>::max();
    if (micros >= static_cast<double>(kLatest)) {
        return kLatest;
    }
    return static_cast<Microseconds>(micros);
}

}  // namespace

std::uint32_t IntervalTimers::setInterval(std::function<void()> callback, double delayMs, Microseconds now) {
    const std::uint32_t id = nextId_;
    if (id == 0) {
        // All 2³² − 1 identifiers are spent; handing one out again would let a stale
        // clearInterval stop someone else's timer.
        throw ScriptError("setInterval: no unused timer identifier left");
    }
    ++nextId_;  // wraps to 0 after the last identifier
    timers_[id] = Timer{std::move(callback), delayInMicroseconds(delayMs), now};
    return id;
}

void IntervalTimers::clearInterval(std::uint32_t id) {
    timers_.erase(id);
}

void IntervalTimers::runDue(Microseconds now) {
    // Timers started by a callback wait for a later loop; timers cleared by one are
    // looked up again before their turn.
    const std::vector<std::uint32_t> ids = running();
    for (const std::uint32_t id : ids) {
        auto found = timers_.find(id);
        if (found == timers_.end()) {
            continue;
        }
        Timer& timer = found->second;
        const auto elapsed = static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(timer.last);
        if (now <= timer.last || elapsed < static_cast<std::uint64_t>(timer.delay)) {
            continue;
        }
        timer.last = now;
        // A copy, since the callback may clear its own timer.
        const std::function<void()> callback = timer.callback;
        try {
            if (callback) {
                callback();
            }
        } catch (const ScriptError&) {
            // The failing call ends; the timer keeps running.
        }
    }
}

std::vector<std::uint32_t> IntervalTimers::running() const {
    std::vector<std::uint32_t> ids;
    ids.reserve(timers_.size());
    for (const auto& [id, timer] : timers_) {
        ids.push_back(id);
    }
    return ids;
}

}  // namespace player
