#pragma once
// An untyped script value as the game uses it: either the undefined value or a
// number. Undefined is told apart from every number, NaN included.

#include <cmath>
#include <cstdint>
#include <optional>

namespace player {

class Value {
  public:
    Value() = default;                         // undefined
    Value(double number) : number_(number) {}  // NOLINT: a number is a value, as in the script language

    static Value undefined() { return {}; }

    bool isUndefined() const { return !number_.has_value(); }
    bool isNumber() const { return number_.has_value(); }
    // The number, or NaN for the undefined value (what a numeric conversion gives).
    double toNumber() const { return number_.value_or(std::nan("")); }

    // The script language's conversion to an unsigned 32-bit integer (modulo 2^32,
    // NaN and infinities giving 0).
    std::uint32_t toUint32() const;

    friend bool operator==(const Value&, const Value&) = default;

  private:
    std::optional<double> number_;
};

}  // namespace player
