#include "clock.hpp"

#include <cmath>
#include <limits>

namespace player {

namespace {

constexpr std::int64_t kMicrosecondsPerSecond = 1'000'000;
constexpr Microseconds kLatest = std::numeric_limits<Microseconds>::max();
constexpr Microseconds kEarliest = std::numeric_limits<Microseconds>::min();

Microseconds saturated(long double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= static_cast<long double>(kLatest)) {
        return kLatest;
    }
    if (value <= static_cast<long double>(kEarliest)) {
        return kEarliest;
    }
    return static_cast<Microseconds>(value);
}

}  // namespace

Microseconds VirtualClock::timeOfLoop(std::int64_t loop) const {
    if (!(frameRate_ > 0.0) || !std::isfinite(frameRate_)) {
        return 0;  // a clock that never moves rather than a division by nothing
    }
    // Whole frame rates are done in integers so that, at 24 per second, loop 24 is
    // exactly one second: floor(loop × 10⁶ / rate) split as q·10⁶ + floor(r·10⁶ / rate).
    constexpr double kLargestExactRate = 1e12;
    if (frameRate_ == std::floor(frameRate_) && frameRate_ <= kLargestExactRate) {
        const auto rate = static_cast<std::int64_t>(frameRate_);
        std::int64_t wholeSeconds = loop / rate;
        std::int64_t remainder = loop % rate;
        if (remainder < 0) {  // floor, also for loops before the start
            --wholeSeconds;
            remainder += rate;
        }
        const std::int64_t fraction = remainder * kMicrosecondsPerSecond / rate;
        if (wholeSeconds > (kLatest - fraction) / kMicrosecondsPerSecond) {
            return kLatest;
        }
        if (wholeSeconds < kEarliest / kMicrosecondsPerSecond) {
            return kEarliest;
        }
        return wholeSeconds * kMicrosecondsPerSecond + fraction;
    }
    return saturated(std::floor(static_cast<long double>(loop) * kMicrosecondsPerSecond / frameRate_));
}

}  // namespace player
