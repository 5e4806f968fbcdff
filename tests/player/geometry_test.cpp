/*
 * Checks the affine Matrix and the Rectangle helpers with hand-worked numbers. It covers the order
 * in which concat applies its matrices, inversion and the inputs that have no inverse, and
 * rotate's effect on every entry. It also covers the bounds of a turned rectangle and union where
 * an absent rectangle counts as nothing drawn.
 */
#include "player/geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace player {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The four linear entries get a tighter tolerance than tx and ty. Here tx and ty reach values such
// as 31 and 10, so their rounding error is larger in absolute terms.
void expectNear(const Matrix& actual, const Matrix& expected) {
    EXPECT_NEAR(actual.a, expected.a, 1e-12);
    EXPECT_NEAR(actual.b, expected.b, 1e-12);
    EXPECT_NEAR(actual.c, expected.c, 1e-12);
    EXPECT_NEAR(actual.d, expected.d, 1e-12);
    EXPECT_NEAR(actual.tx, expected.tx, 1e-9);
    EXPECT_NEAR(actual.ty, expected.ty, 1e-9);
}

TEST(Matrix, ConcatAppliesTheInnerMatrixFirst) {
    const Matrix scale{2.0, 0.0, 0.0, 3.0, 0.0, 0.0};
    const Matrix move = Matrix::translation(10.0, 20.0);
    // The right-hand matrix acts first: (1, 1) scales to (2, 3), then moves to (12, 23). The other
    // order gives (11, 21), then (22, 63).
    const Point p = transformPoint(concat(move, scale), {1.0, 1.0});
    EXPECT_DOUBLE_EQ(p.x, 12.0);
    EXPECT_DOUBLE_EQ(p.y, 23.0);
    const Point q = transformPoint(concat(scale, move), {1.0, 1.0});
    EXPECT_DOUBLE_EQ(q.x, 22.0);
    EXPECT_DOUBLE_EQ(q.y, 63.0);
}

TEST(Matrix, InverseUndoesTheMatrix) {
    const Matrix m{1.5, 0.4, -0.7, 2.0, 31.0, -12.5};
    const auto inverse = invert(m);
    ASSERT_TRUE(inverse);
    // Checking both products shows the inverse works on either side.
    expectNear(concat(*inverse, m), Matrix::identity());
    expectNear(concat(m, *inverse), Matrix::identity());
}

TEST(Matrix, NoInverseForSquashedOrBrokenMatrices) {
    // With an all-zero linear part every point maps to (5, 5).
    EXPECT_FALSE(invert({0.0, 0.0, 0.0, 0.0, 5.0, 5.0}));
    EXPECT_FALSE(invert({1.0, 2.0, 2.0, 4.0, 0.0, 0.0}));  // maps the plane onto a line
    // Non-finite entries give no inverse either.
    EXPECT_FALSE(invert({std::nan(""), 0.0, 0.0, 1.0, 0.0, 0.0}));
    EXPECT_FALSE(invert({kInfinity, 0.0, 0.0, 1.0, 0.0, 0.0}));
    EXPECT_FALSE(invert({1e-300, 0.0, 0.0, 1e-300, 0.0, 0.0}));  // inverse would overflow
}

TEST(Matrix, RotateFollowsTheMatrixByATurnAboutTheOrigin) {
    // With y down, a quarter turn takes +x to +y: clockwise on the screen.
    Matrix m = Matrix::translation(10.0, 0.0);
    m.rotate(std::numbers::pi / 2.0);
    expectNear(m, {0.0, 1.0, -1.0, 0.0, 0.0, 10.0});

    // Every right-hand side uses the values from before the call.
    Matrix general{1.0, 2.0, 3.0, 4.0, 5.0, 6.0};
    const double q = 0.3;
    general.rotate(q);
    const double cosQ = std::cos(q);
    const double sinQ = std::sin(q);
    // Each pair (a, b), (c, d) and (tx, ty) turns like a point (x, y), going to (x cos q - y sin
    // q, x sin q + y cos q).
    expectNear(general, {1.0 * cosQ - 2.0 * sinQ, 1.0 * sinQ + 2.0 * cosQ, 3.0 * cosQ - 4.0 * sinQ,
                         3.0 * sinQ + 4.0 * cosQ, 5.0 * cosQ - 6.0 * sinQ, 5.0 * sinQ + 6.0 * cosQ});
}

TEST(Rectangle, TransformBoundsEnclosesTheTurnedCorners) {
    Matrix turn{};
    turn.rotate(std::numbers::pi / 2.0);
    // The quarter turn sends (x, y) to (-y, x). The corners (10, 0), (0, 20) and (10, 20) land at
    // (0, 10), (-20, 0) and (-20, 10), spanning x from -20 to 0 and y from 0 to 10.
    const Rectangle r = transformBounds(turn, {0.0, 0.0, 10.0, 20.0});
    EXPECT_NEAR(r.x, -20.0, 1e-9);
    EXPECT_NEAR(r.y, 0.0, 1e-9);
    EXPECT_NEAR(r.width, 20.0, 1e-9);
    EXPECT_NEAR(r.height, 10.0, 1e-9);
}

TEST(Rectangle, UniteTreatsNothingAsNothingDrawn) {
    const Rectangle a{0.0, 0.0, 10.0, 10.0};
    const Rectangle b{-5.0, 20.0, 1.0, 1.0};
    EXPECT_FALSE(unite(std::nullopt, std::nullopt));
    EXPECT_DOUBLE_EQ(unite(a, std::nullopt)->width, 10.0);
    EXPECT_DOUBLE_EQ(unite(std::nullopt, b)->x, -5.0);
    const Rectangle both = *unite(a, b);
    EXPECT_DOUBLE_EQ(both.x, -5.0);
    EXPECT_DOUBLE_EQ(both.y, 0.0);
    // The union runs from x -5 to the first rectangle's right edge at 10, and from y 0 to the
    // second's bottom at 20 + 1 = 21.
    EXPECT_DOUBLE_EQ(both.right(), 10.0);
    EXPECT_DOUBLE_EQ(both.bottom(), 21.0);
    // The results match a zero-size rectangle at (3, 4) grown to (-1, 9): width 3 - (-1) = 4,
    // height 9 - 4 = 5.
    const Rectangle grown = extendedTo(rectangleAround({3.0, 4.0}), {-1.0, 9.0});
    EXPECT_DOUBLE_EQ(grown.x, -1.0);
    EXPECT_DOUBLE_EQ(grown.width, 4.0);
    EXPECT_DOUBLE_EQ(grown.height, 5.0);
}

}  // namespace
}  // namespace player
