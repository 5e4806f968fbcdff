/*
 * Checks numberToScriptString and scriptToString against the script language's number text.
 * Integers carry no decimal point, negative zero reads 0, and fractions use the shortest digits
 * that round-trip. Exponent form starts at 1e21 and below 0.000001, and the words NaN, Infinity
 * and undefined are covered.
 */
#include "game/script_text.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace game_test {
namespace {

using torvenil_fla::numberToScriptString;

TEST(ScriptText, NumbersReadLikeTheScriptLanguageWritesThem) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    const struct {
        double number;
        const char* text;
    } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1, "1"},
        {30, "30"},
        {100, "100"},
        {-7, "-7"},
        {0.5, "0.5"},
        {123.456, "123.456"},
        {0.1 + 0.2, "0.30000000000000004"},
        {4294967296, "4294967296"},
        {1e20, "100000000000000000000"},
        {1e21, "1e+21"},
        {1.5e22, "1.5e+22"},
        {0.000001, "0.000001"},
        {1.5e-7, "1.5e-7"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {5e-324, "5e-324"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {kInfinity, "Infinity"},
        {-kInfinity, "-Infinity"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(numberToScriptString(c.number), c.text);
    }
}

// A default-constructed Value is undefined; a number inside a Value goes through the same number
// text.
TEST(ScriptText, TheUndefinedValueHasItsOwnText) {
    EXPECT_EQ(torvenil_fla::scriptToString(player::Value()), "undefined");
    EXPECT_EQ(torvenil_fla::scriptToString(player::Value(31.0)), "31");
}

}  // namespace
}  // namespace game_test
