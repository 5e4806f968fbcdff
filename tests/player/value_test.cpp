/*
 * Checks that a default Value is undefined and unequal to every number, NaN included, and that
 * toUint32 truncates toward zero and wraps modulo 2^32, with undefined, NaN and infinities giving
 * 0.
 */
#include "player/value.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace player {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(Value, UndefinedIsToldApartFromEveryNumber) {
    const Value undefined;
    EXPECT_TRUE(undefined.isUndefined());
    EXPECT_FALSE(undefined.isNumber());
    EXPECT_TRUE(std::isnan(undefined.toNumber()));
    EXPECT_NE(undefined, Value(std::nan("")));
    EXPECT_NE(undefined, Value(0.0));
    EXPECT_TRUE(Value(std::nan("")).isNumber());
}

TEST(Value, ToUint32WrapsModuloTwoToThe32) {
    struct Case {
        Value value;
        std::uint32_t expected;
    };
    // For example, -1.9 truncates to -1, which wraps to 4294967295, and 4294967297.5 truncates to
    // 4294967297, which wraps to 1.
    const Case cases[] = {
        {Value::undefined(), 0},
        {std::nan(""), 0},
        {kInfinity, 0},
        {-kInfinity, 0},
        {0.0, 0},
        {1.0, 1},
        {1.9, 1},
        {-1.0, 4294967295u},
        {-1.9, 4294967295u},
        {4294967295.0, 4294967295u},
        {4294967296.0, 0},
        {4294967297.5, 1},
        {1e20, 1661992960u},
        {-1e20, 2632974336u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.toUint32(), c.expected) << c.value.toNumber();
    }
}

}  // namespace
}  // namespace player
