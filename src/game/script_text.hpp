#pragma once
// Untyped values turned into text the way the script language does it: the counter
// display shows exactly this text.

#include <string>

#include "player/value.hpp"

namespace torvenil_fla {

// The shortest decimal text that reads back to the same double, in the script
// language's layout: "0", "30", "-7", "0.5", "1e+21", "1.5e-7", "NaN", "Infinity".
std::string numberToScriptString(double number);

// "undefined" for the undefined value, else numberToScriptString of its number.
std::string scriptToString(const player::Value& value);

}  // namespace torvenil_fla
