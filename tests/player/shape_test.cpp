/*
 * Checks flatten and pathContains. flatten turns a ShapeDef's move, line and curve segments into
 * closed contours per path, with outline bounds and band tables. pathContains hit-tests one
 * flattened path. Fill is even-odd within a path, while separate paths combine as a union. Strokes
 * are hit within half their width yet left out of the bounds. Band tables are checked against a
 * copy with bandStarts and bandEdges cleared, and the last tests bound output size and feed
 * non-finite coordinates.
 */
#include "player/shape.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "test_movie.hpp"

namespace player {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

using testing::rectangleShape;

ShapePath ringPath() {
    // Two contours of one path: the inner one cuts a hole.
    ShapePath path = rectangleShape(0, 0, 100, 100).paths[0];
    const ShapePath inner = rectangleShape(25, 25, 50, 50).paths[0];
    path.segments.insert(path.segments.end(), inner.segments.begin(), inner.segments.end());
    return path;
}

TEST(Flatten, EvenOddCutsHolesWithinOnePath) {
    const FlattenedShape flat = flatten(ShapeDef{{ringPath()}});
    ASSERT_EQ(flat.paths.size(), 1u);
    EXPECT_EQ(flat.paths[0].contours.size(), 2u);
    // (10,10) lies inside the outer contour only, (50,50) inside both and so in the hole, and
    // (80,50) right of the inner square.
    EXPECT_TRUE(pathContains(flat.paths[0], {10, 10}));
    EXPECT_FALSE(pathContains(flat.paths[0], {50, 50}));
    EXPECT_TRUE(pathContains(flat.paths[0], {80, 50}));
    EXPECT_FALSE(pathContains(flat.paths[0], {150, 50}));
    EXPECT_FALSE(pathContains(flat.paths[0], {50, -1}));
}

TEST(Flatten, SeparatePathsAddUp) {
    // Overlapping areas of two paths are both filled: even-odd counts within a path only.
    ShapeDef shape;
    // The squares 0..60 and 40..100 overlap in 40..60, and (50,50) there stays filled; (90,10)
    // lies in neither.
    shape.paths = {rectangleShape(0, 0, 60, 60).paths[0], rectangleShape(40, 40, 60, 60).paths[0]};
    const FlattenedShape flat = flatten(shape);
    const auto inAny = [&](Point p) {
        return pathContains(flat.paths[0], p) || pathContains(flat.paths[1], p);
    };
    EXPECT_TRUE(inAny({50, 50}));
    EXPECT_TRUE(inAny({10, 10}));
    EXPECT_TRUE(inAny({90, 90}));
    EXPECT_FALSE(inAny({90, 10}));
}

TEST(Flatten, OpenContoursCloseThemselvesAndPathsStartAtTheOrigin) {
    ShapePath triangle;
    triangle.fill = FillStyle{};
    // With no MoveTo the path starts at (0,0), runs to (10,0) and (0,10), then closes back. (2,2)
    // has x+y under 10 and is inside; (8,8) is not.
    triangle.segments = {{PathSegment::Kind::LineTo, {10, 0}, {}}, {PathSegment::Kind::LineTo, {0, 10}, {}}};
    const FlattenedShape flat = flatten(ShapeDef{{triangle}});
    EXPECT_TRUE(pathContains(flat.paths[0], {2, 2}));
    EXPECT_FALSE(pathContains(flat.paths[0], {8, 8}));
    ASSERT_TRUE(flat.outlineBounds);
    EXPECT_DOUBLE_EQ(flat.outlineBounds->width, 10);
}

TEST(Flatten, CurvesStayWithinAHairOfTheTrueCurve) {
    // The quadratic from (0,0) through (50,100) to (100,0) peaks at (50,50).
    ShapePath arch;
    arch.fill = FillStyle{};
    arch.segments = {{PathSegment::Kind::MoveTo, {0, 0}, {}},
                     {PathSegment::Kind::CurveTo, {100, 0}, {50, 100}}};
    const FlattenedShape flat = flatten(ShapeDef{{arch}});
    // The true peak is y 50 at t 0.5. A point 0.06 below it is inside, and one 0.01 above is
    // outside.
    EXPECT_TRUE(pathContains(flat.paths[0], {50, 49.94}));
    EXPECT_FALSE(pathContains(flat.paths[0], {50, 50.01}));
    for (double t = 0.05; t < 1.0; t += 0.05) {
        // These two lines give the quadratic Bezier point for end (100,0) and control (50,100).
        // The flattened chords may lie up to 0.06 under the curve but never 0.01 above it.
        const double x = 100 * t * t + 2 * 50 * t * (1 - t);
        const double y = 2 * 100 * t * (1 - t);
        EXPECT_TRUE(pathContains(flat.paths[0], {x, y - 0.06})) << t;
        EXPECT_FALSE(pathContains(flat.paths[0], {x, y + 0.01})) << t;
    }
    // The outline height matches the true peak of 50 to within 1e-9.
    EXPECT_NEAR(flat.outlineBounds->height, 50, 1e-9);
}

TEST(Flatten, StrokesAreHitWithinHalfTheirWidthButTheirWidthIsNoBounds) {
    ShapePath line;
    line.line = LineStyle{4.0, {}};
    line.segments = {{PathSegment::Kind::MoveTo, {0, 0}, {}}, {PathSegment::Kind::LineTo, {100, 0}, {}}};
    ShapeDef shape;
    shape.paths = {line, rectangleShape(200, 200, 10, 10).paths[0]};
    const FlattenedShape flat = flatten(shape);
    // Width 4 gives a hit band of 2 on either side: y 1.9 is in and 2.1 out. Past the end at x
    // 100, 1.5 further is still hit but 3 is not.
    EXPECT_TRUE(pathContains(flat.paths[0], {50, 1.9}));
    EXPECT_TRUE(pathContains(flat.paths[0], {101.5, 0}));
    EXPECT_FALSE(pathContains(flat.paths[0], {50, 2.1}));
    EXPECT_FALSE(pathContains(flat.paths[0], {103, 0}));
    // The stroked line counts with its own geometry, a line of no height.
    ASSERT_TRUE(flat.outlineBounds);
    EXPECT_DOUBLE_EQ(flat.outlineBounds->x, 0);
    EXPECT_DOUBLE_EQ(flat.outlineBounds->y, 0);
    EXPECT_DOUBLE_EQ(flat.outlineBounds->width, 210);
    // The bounds join the line's 0..100 at y 0 with the square 200..210, giving 0..210 on both
    // axes. y starting at 0 and not -2 shows the half width is left out.
    EXPECT_DOUBLE_EQ(flat.outlineBounds->height, 210);
}

TEST(Flatten, NothingDrawnMeansNoBounds) {
    // No paths, a filled path with no segments, and a square whose fill is removed all give no
    // outline bounds.
    EXPECT_FALSE(flatten(ShapeDef{}).outlineBounds);
    ShapePath empty;
    empty.fill = FillStyle{};
    EXPECT_FALSE(flatten(ShapeDef{{empty}}).outlineBounds);
    ShapePath neitherFilledNorStroked = rectangleShape(0, 0, 10, 10).paths[0];
    neitherFilledNorStroked.fill.reset();
    EXPECT_FALSE(flatten(ShapeDef{{neitherFilledNorStroked}}).outlineBounds);
}

TEST(Flatten, BandedEdgesAgreeWithTheWalkOverEveryContour) {
    // A wavy ring of curves with a square hole cut off-centre, tested on a fine grid.
    ShapePath path;
    path.fill = FillStyle{};
    // Two rings of 40 curves, with radii 150 and 110 around (160,240), each have control points
    // pushed out to 1.1 times the radius halfway between their end points.
    for (const double radius : {150.0, 110.0}) {
        for (int i = 0; i <= 40; ++i) {
            const double angle = 2 * std::numbers::pi * i / 40;
            const double between = 2 * std::numbers::pi * (i - 0.5) / 40;
            const Point to{160 + radius * std::cos(angle), 240 + radius * std::sin(angle)};
            const Point control{160 + radius * 1.1 * std::cos(between),
                                240 + radius * 1.1 * std::sin(between)};
            path.segments.push_back(
                {i == 0 ? PathSegment::Kind::MoveTo : PathSegment::Kind::CurveTo, to, control});
        }
    }
    // The hole spans 20..40 by 200..230. Its point (30,215) is about 132 from the centre, which
    // lies between the two radii.
    const ShapePath hole = rectangleShape(20, 200, 20, 30).paths[0];
    path.segments.insert(path.segments.end(), hole.segments.begin(), hole.segments.end());
    const FlattenedShape flat = flatten(ShapeDef{{path}});
    const FlattenedPath& banded = flat.paths[0];
    ASSERT_FALSE(banded.bandStarts.empty());
    // This copy without band tables is the reference that each grid point is compared with.
    FlattenedPath plain = banded;
    plain.bandStarts.clear();
    plain.bandEdges.clear();
    int inside = 0;
    // The grid reaches 170 either side of the centre, which covers the outer radius of 150 and its
    // control points at 165.
    for (double y = 70; y <= 410; y += 0.37) {
        for (double x = -10; x <= 330; x += 1.3) {
            ASSERT_EQ(pathContains(banded, {x, y}), pathContains(plain, {x, y})) << x << ", " << y;
            inside += pathContains(banded, {x, y}) ? 1 : 0;
        }
    }
    // More than 1000 inside hits show that the grid really crossed filled area.
    EXPECT_GT(inside, 1000);
    EXPECT_FALSE(pathContains(banded, {30, 215}));  // in the hole, which lies on the ring
    EXPECT_TRUE(pathContains(banded, {30, 240}));
}

TEST(Flatten, ManyTallEdgesOrHugeCurvesStayWithinAFewTimesTheirCount) {
    // A comb of 4000 edges, each as tall as the whole path: listed in every band, they would
    // take hundreds of times their own memory.
    ShapePath comb;
    comb.fill = FillStyle{};
    comb.segments.push_back({PathSegment::Kind::MoveTo, {0, 0}, {}});
    // 2000 teeth of two edges each, all spanning y 0..1000, give 4000 edges, or 4001 with the
    // closing edge. The band table may hold at most eight entries per edge.
    for (int tooth = 0; tooth < 2000; ++tooth) {
        comb.segments.push_back({PathSegment::Kind::LineTo, {tooth + 0.5, 1000}, {}});
        comb.segments.push_back({PathSegment::Kind::LineTo, {tooth + 1.0, 0}, {}});
    }
    const FlattenedShape flat = flatten(ShapeDef{{comb}});
    const FlattenedPath& banded = flat.paths[0];
    EXPECT_LE(banded.bandEdges.size(), 8u * 4001u);
    FlattenedPath plain = banded;
    plain.bandStarts.clear();
    plain.bandEdges.clear();
    for (const Point p :
         {Point{10.2, 500}, Point{10.7, 500}, Point{1999.3, 10}, Point{5, 999}, Point{-1, 5}}) {
        EXPECT_EQ(pathContains(banded, p), pathContains(plain, p)) << p.x << ", " << p.y;
    }

    // A curve bent far beyond any stage is cut into at most 64 lines.
    ShapePath bow;
    bow.fill = FillStyle{};
    // A control point at x 1e9 bends the curve far out. The contour may hold the start point plus
    // at most 64 line ends, hence 65.
    bow.segments = {{PathSegment::Kind::MoveTo, {0, 0}, {}}, {PathSegment::Kind::CurveTo, {0, 10}, {1e9, 5}}};
    EXPECT_LE(flatten(ShapeDef{{bow}}).paths[0].contours[0].size(), 65u);
}

TEST(Flatten, BrokenCoordinatesAreSafe) {
    ShapePath path;
    path.fill = FillStyle{};
    // A curve with NaN and infinite coordinates sits between two finite points.
    path.segments = {{PathSegment::Kind::MoveTo, {0, 0}, {}},
                     {PathSegment::Kind::CurveTo, {std::nan(""), 1e308}, {kInfinity, -1e308}},
                     {PathSegment::Kind::LineTo, {10, 10}, {}}};
    const FlattenedShape flat = flatten(ShapeDef{{path}});
    // A NaN query point must not count as inside. The next call's result is ignored; it only has
    // to return.
    EXPECT_FALSE(pathContains(flat.paths[0], {std::nan(""), 0}));
    (void)pathContains(flat.paths[0], {5, 5});
}

}  // namespace
}  // namespace player
