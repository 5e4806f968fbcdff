/*
 * Converts a Value to an unsigned 32-bit integer: truncated, wrapped modulo 2^32 (-1 becomes
 * 4294967295), with NaN and infinities giving 0.
 */
#include "value.hpp"

namespace player {

std::uint32_t Value::toUint32() const {
    const double number = toNumber();
    if (!std::isfinite(number)) {
        return 0;
    }
    constexpr double kTwoTo32 = 4294967296.0;
    double wrapped = std::fmod(std::trunc(number), kTwoTo32);
    if (wrapped < 0.0) {
        wrapped += kTwoTo32;
    }
    return static_cast<std::uint32_t>(wrapped);
}

}  // namespace player
