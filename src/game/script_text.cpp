/*
 * Formats a double the way the script language does. NaN, zero, the sign and infinity are handled
 * first. The shortest round-trip digits from to_chars are then placed by their decimal exponent
 * into integer, fixed-point or exponent layout.
 */
#include "game/script_text.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace torvenil_fla {

std::string numberToScriptString(double number) {
    if (std::isnan(number)) {
        return "NaN";
    }
    // Both +0 and -0 compare equal to 0 here.
    if (number == 0) {
        return "0";  // -0 included
    }
    if (number < 0) {
        return "-" + numberToScriptString(-number);
    }
    if (std::isinf(number)) {
        return "Infinity";
    }

    // The shortest round-trip digits and the decimal exponent, from "d.ddde±XX".
    std::array<char, 64> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), number, std::chars_format::scientific);
    const std::string scientific(buffer.data(), result.ptr);
    const std::size_t e = scientific.find('e');
    std::string digits = scientific.substr(0, e);
    if (digits.size() > 1) {
        // For example, "1.5e-07" leaves the digits "15".
        digits.erase(1, 1);  // the decimal point
    }
    // atoi reads the exponent's sign, so "e-07" gives -7.
    const int exponent = std::atoi(scientific.c_str() + e + 1);
    const int k = static_cast<int>(digits.size());
    // For 123: "1.23e+02" gives digits "123", k=3 and n=3, so the integer branch returns "123".
    const int n = exponent + 1;  // the decimal point sits after n digits

    // For 1e20, digits "1" and n=21 give "1" followed by twenty zeros; 1e21 has n=22 and falls
    // through to "1e+21".
    if (k <= n && n <= 21) {
        return digits + std::string(static_cast<std::size_t>(n - k), '0');
    }
    if (0 < n && n <= 21) {
        return digits.substr(0, static_cast<std::size_t>(n)) + "." +
               digits.substr(static_cast<std::size_t>(n));
    }
    // For 0.0005, "5e-04" gives n=-3, so the result is "0." plus three zeros plus "5".
    if (-6 < n && n <= 0) {
        return "0." + std::string(static_cast<std::size_t>(-n), '0') + digits;
    }
    // The printed exponent is n-1, which is the scientific exponent; 1.5e-7 has n=-6 and becomes
    // "1.5e-7".
    const std::string exponentText = (n - 1 < 0 ? "-" : "+") + std::to_string(std::abs(n - 1));
    if (k == 1) {
        return digits + "e" + exponentText;
    }
    return digits.substr(0, 1) + "." + digits.substr(1) + "e" + exponentText;
}

std::string scriptToString(const player::Value& value) {
    return value.isUndefined() ? std::string("undefined") : numberToScriptString(value.toNumber());
}

}  // namespace torvenil_fla
