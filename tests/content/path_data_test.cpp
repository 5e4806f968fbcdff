/*
 * Checks parsePathData, which turns a path string of absolute M, L, Q and Z commands into a list
 * of PathSegment values. On bad input it returns a PathDataError carrying a column, the offending
 * token and a problem text. Successful parses are compared through flatten, which reduces each
 * segment to a row of doubles so that a whole path compares with one EXPECT_EQ. Failing inputs are
 * checked field by field from a table.
 */
#include "content/path_data.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using content::parsePathData;
using content::PathDataError;
using player::PathSegment;
using Kind = player::PathSegment::Kind;

// Records a test failure with the error's reason and returns an empty list, so a bad parse fails
// the test without aborting it.
std::vector<PathSegment> parsed(std::string_view d) {
    auto result = parsePathData(d);
    if (const auto* error = std::get_if<PathDataError>(&result)) {
        ADD_FAILURE() << "\"" << d << "\": " << error->reason();
        return {};
    }
    return std::get<std::vector<PathSegment>>(result);
}

// Kind, then the end point, then (for curves) the control point, as one flat list per segment.
std::vector<std::vector<double>> flatten(const std::vector<PathSegment>& segments) {
    std::vector<std::vector<double>> flat;
    for (const PathSegment& s : segments) {
        // The kind is cast to double so it can share a row with the coordinates; the control point
        // goes after the end point, so "Q 5 6 7 8" flattens to {Q, 7, 8, 5, 6}.
        std::vector<double> row{static_cast<double>(s.kind), s.to.x, s.to.y};
        if (s.kind == Kind::CurveTo) {
            row.push_back(s.control.x);
            row.push_back(s.control.y);
        }
        flat.push_back(row);
    }
    return flat;
}

// Row tags matching the cast in flatten, so expected rows can be written as plain double lists.
constexpr double M = static_cast<double>(Kind::MoveTo);
constexpr double L = static_cast<double>(Kind::LineTo);
constexpr double Q = static_cast<double>(Kind::CurveTo);

TEST(PathData, ReadsMovesLinesCurvesAndCloses) {
    // Z after a path begun at (1, 2) emits a line back to (1, 2).
    EXPECT_EQ(flatten(parsed("M 1 2 L 3 4 Q 5 6 7 8 Z")),
              (std::vector<std::vector<double>>{{M, 1, 2}, {L, 3, 4}, {Q, 7, 8, 5, 6}, {L, 1, 2}}));
}

TEST(PathData, SeparatorsAreSpacesOrSingleCommasAndLettersNeedNone) {
    const std::vector<std::vector<double>> expected{{M, 10, -20.5}, {L, 0.5, 3e2}};
    // ".5" and "3e2" are read as 0.5 and 300, and a minus sign or a letter may follow a number
    // directly.
    EXPECT_EQ(flatten(parsed("M10,-20.5L.5,3e2")), expected);
    EXPECT_EQ(flatten(parsed("  M 10 , -20.5\n\tL 0.5 300  ")), expected);
    // Empty input is a successful parse with no segments; an error here would trip ADD_FAILURE in
    // parsed.
    EXPECT_TRUE(parsed("").empty());
}

TEST(PathData, RepeatedNumbersRepeatTheCommandAndMoveRepeatsAsLines) {
    // Extra pairs after M become lines, and Q consumes four numbers per segment.
    EXPECT_EQ(flatten(parsed("M 0 0 1 1 L 2 2 3 3 Q 4 4 5 5 6 6 7 7")),
              (std::vector<std::vector<double>>{
                  {M, 0, 0}, {L, 1, 1}, {L, 2, 2}, {L, 3, 3}, {Q, 5, 5, 4, 4}, {Q, 7, 7, 6, 6}}));
}

TEST(PathData, CloseAddsNoLineWhenAlreadyHomeAndADrawAfterItStartsANewContour) {
    // The first Z is already at (0, 0) and adds nothing; L 3 3 after it first emits M 0 0 to
    // restart at the home point, and the second Z closes with L 0 0.
    EXPECT_EQ(flatten(parsed("M 0 0 L 5 0 L 0 0 Z L 3 3 Z M 9 9 L 8 8")),
              (std::vector<std::vector<double>>{
                  {M, 0, 0}, {L, 5, 0}, {L, 0, 0}, {M, 0, 0}, {L, 3, 3}, {L, 0, 0}, {M, 9, 9}, {L, 8, 8}}));
}

struct BadPath {
    const char* d;
    std::size_t column;
    const char* token;
    const char* problem;
};

TEST(PathData, FaultsNameTheTokenAndItsColumn) {
    // Columns are 1-based; when input ends early the column is one past the last character and the
    // token is empty, so "M 1 2 L" gives column 8. A comma is accepted only singly between two
    // numbers.
    const BadPath cases[] = {
        {"L 1 2", 1, "L", "starts with M"},
        {"1 2", 1, "1", "starts with M"},
        {"M 1 2 C 3 4", 7, "C", "unknown command"},
        {"M 1 2 l 3 4", 7, "l", "relative"},
        {"M 1 2 L 3 #", 11, "#", "unexpected character"},
        {"M 1 2 L 3 é", 11, "é", "unexpected character"},
        {"M 1-2 3", 3, "1-2", "not a number"},
        {"M 1.2.3 4", 3, "1.2.3", "not a number"},
        {"M 1e 4", 3, "1e", "not a number"},
        {"M 1 1e999", 5, "1e999", "out of range"},
        {"M 1 2 L 3 Z", 11, "Z", "expected a number: L takes 2"},
        {"M 1 2 Q 3 4 5", 14, "", "ends before Q has its 4 numbers"},
        {"M 1 2 L", 8, "", "ends before L"},
        {"M 1 2 Z 3", 9, "3", "Z takes no numbers"},
        {"M 1,,2", 5, ",", "unexpected comma"},
        {"M, 1 2", 2, ",", "unexpected comma"},
        {"M 1 2, L 3 4", 6, ",", "unexpected comma"},
        {"M 1 2,", 6, ",", "unexpected comma"},
    };
    for (const BadPath& c : cases) {
        SCOPED_TRACE(c.d);
        auto result = parsePathData(c.d);
        const auto* error = std::get_if<PathDataError>(&result);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->column, c.column);
        EXPECT_EQ(error->token, c.token);
        EXPECT_NE(error->problem.find(c.problem), std::string::npos) << error->problem;
    }
}

TEST(PathData, ReasonShowsColumnAndToken) {
    auto result = parsePathData("M 1 2 C 3 4");
    // reason() gives the column, then the token in quotes, then the problem text.
    EXPECT_EQ(std::get<PathDataError>(result).reason(),
              "column 7, \"C\": unknown command (only M, L, Q and Z)");
}

}  // namespace
