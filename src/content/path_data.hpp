#pragma once
// The outline of a shape path, written in a small subset of SVG's path syntax: absolute
// `M x y`, `L x y`, `Q cx cy x y` and `Z`, numbers separated by white space or single commas.
// As in SVG, a command letter may be followed by further sets of numbers (after M they are
// lines), and a letter needs no space before its first number ("M10,20L30,40").

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "player/definitions.hpp"

namespace content {

struct PathDataError {
    std::size_t column = 0;  // 1-based, in characters of the path string
    std::string token;       // the text found there; empty at the end of the string
    std::string problem;

    std::string reason() const;  // e.g. `column 7, "C": unknown command (only M, L, Q and Z)`
};

// Z becomes a line back to where the contour started (when it is not there already), and a
// command after Z other than M starts a new contour at that point. Fails on the first unknown
// token, bad or non-finite number, missing number, stray comma, or a path not starting with M.
std::variant<std::vector<player::PathSegment>, PathDataError> parsePathData(std::string_view d);

}  // namespace content
