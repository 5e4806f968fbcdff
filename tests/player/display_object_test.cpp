/*
 * Exercises display objects on a started test movie's stage: positions held in whole twips,
 * rotation read from the matrix, getRect boxes carried between coordinate spaces, hitTestPoint
 * over filled areas, and how parent, stage and holder links follow placing, replacing and freeing.
 * The fixture starts the movie before each test, builds shapes from a ShapeDef together with its
 * flattened form, and places sprites on the stage at a given depth and matrix.
 */
#include "player/display_object.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "player/errors.hpp"
#include "player/simple_button.hpp"
#include "test_movie.hpp"

namespace player {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

using testing::rectangleShape;

class DisplayObjectTest : public ::testing::Test {
  protected:
    void SetUp() override { movie.start(); }
    Player& player() { return *movie.player; }

    std::shared_ptr<Shape> shapeOf(const ShapeDef& def) {
        return std::make_shared<Shape>(player(), std::make_shared<ShapeDef>(def),
                                       std::make_shared<FlattenedShape>(flatten(def)));
    }
    std::shared_ptr<Sprite> spriteOnStage(int depth, Matrix matrix = Matrix::identity()) {
        auto sprite = std::make_shared<Sprite>(player());
        sprite->setMatrix(matrix);
        player().stage().placeChild(depth, sprite);
        return sprite;
    }

    testing::TestMovie movie;
};

TEST_F(DisplayObjectTest, PositionsAreKeptInWholeTwips) {
    auto car = spriteOnStage(1);
    car->setX(260.95);
    car->setY(295.55);
    EXPECT_DOUBLE_EQ(car->x(), 260.95);
    // In twips of 1/20 px, 260.95 minus 5.3e-5 is 5218.9989 twips; it is cut to 5218 twips, which
    // is 260.9, not rounded back up.
    car->setX(car->x() + -5.3e-5);  // a hair to the left: one whole twip
    EXPECT_DOUBLE_EQ(car->x(), 260.9);
    car->setX(car->x());  // writing back what was read changes nothing
    EXPECT_DOUBLE_EQ(car->x(), 260.9);
    // NaN is stored as 0, and a value past the Twips range is clamped to its largest value.
    car->setY(std::nan(""));
    EXPECT_EQ(car->y(), 0.0);
    car->setY(1e12);
    EXPECT_DOUBLE_EQ(car->y(), twipsToPixels(std::numeric_limits<Twips>::max()));

    // The translation is cut to twips toward zero: 10.07 is 201.4 twips, giving 10.05, and -3.33
    // is -66.6 twips, giving -3.3; the linear part keeps its exact value.
    car->setMatrix({-1, 0, 0, -1, 10.07, -3.33});
    EXPECT_DOUBLE_EQ(car->matrix().tx, 10.05);
    EXPECT_DOUBLE_EQ(car->matrix().ty, -3.3);
    EXPECT_DOUBLE_EQ(car->x(), 10.05);
    EXPECT_EQ(car->matrix().a, -1);
}

TEST_F(DisplayObjectTest, RotationIsTheAngleOfTheMatrixInDegrees) {
    auto car = spriteOnStage(1);
    car->setMatrix({-1, 0, 0, -1, 0, 0});
    EXPECT_DOUBLE_EQ(car->rotation(), 180);
    // Sixty turns of 6 degrees make a full circle from 180; the expected angle is folded into
    // (-180, 180], so step 1 expects -174 and step 30 expects 0.
    for (int step = 1; step <= 60; ++step) {
        Matrix m = car->matrix();
        m.rotate(6 * std::numbers::pi / 180);
        car->setMatrix(m);
        double expected = std::fmod(180.0 + 6.0 * step, 360.0);
        if (expected > 180) {
            expected -= 360;
        }
        EXPECT_NEAR(car->rotation(), expected, 1e-9) << step;
    }
    // With a = 0 and b = -2 the angle is -90 at this or any other scale.
    car->setMatrix({0, -2, 2, 0, 0, 0});  // scale does not change the angle
    EXPECT_DOUBLE_EQ(car->rotation(), -90);
    // Facing straight up is always 180, never -180, whatever the sign of a zero or
    // vanishing b says.
    for (const double b : {-0.0, -1e-300, -5e-324}) {
        car->setMatrix({-0.82666, b, 0, -0.822098, 0, 0});
        EXPECT_EQ(car->rotation(), 180) << b;
    }
}

TEST_F(DisplayObjectTest, GetRectIsTheTightBoxOfATurnedAndScaledDrawing) {
    // A right triangle: turned by 45 degrees its box is half as tall as its turned square.
    ShapePath triangle = rectangleShape(0, 0, 10, 10).paths[0];
    // Scaled by 2 and turned 45 degrees, (20, 0) goes to (r, r) and (0, 20) to (-r, r) with r =
    // 20/√2, so the box spans x -r to r and y 0 to r before the holder adds (100, 50).
    triangle.segments = {{PathSegment::Kind::MoveTo, {0, 0}, {}},
                         {PathSegment::Kind::LineTo, {10, 0}, {}},
                         {PathSegment::Kind::LineTo, {0, 10}, {}}};
    auto holder = spriteOnStage(1, Matrix::translation(100, 50));
    auto shape = shapeOf(ShapeDef{{triangle}});
    Matrix turned{2, 0, 0, 2, 0, 0};
    turned.rotate(std::numbers::pi / 4);
    shape->setMatrix(turned);
    holder->placeChild(1, shape);

    const double r = 20 / std::numbers::sqrt2;
    const Rectangle onStage = shape->getRect(&player().stage());
    EXPECT_NEAR(onStage.x, 100 - r, 1e-9);
    EXPECT_NEAR(onStage.y, 50, 1e-9);
    EXPECT_NEAR(onStage.width, 2 * r, 1e-9);
    EXPECT_NEAR(onStage.height, r, 1e-9);

    const Rectangle inHolder = shape->getRect(holder.get());
    EXPECT_NEAR(inHolder.x, -r, 1e-9);
    EXPECT_NEAR(inHolder.y, 0, 1e-9);
    // With nullptr the box is taken in the shape's own space, before its matrix: the plain 10 by
    // 10 triangle.
    const Rectangle own = shape->getRect(nullptr);
    EXPECT_DOUBLE_EQ(own.width, 10);
    EXPECT_DOUBLE_EQ(own.height, 10);
    const Rectangle holderOnStage = holder->getRect(&player().stage());
    EXPECT_NEAR(holderOnStage.x, 100 - r, 1e-9);
    EXPECT_NEAR(holderOnStage.height, r, 1e-9);
}

TEST_F(DisplayObjectTest, GetRectLeavesStrokesOutAndGivesAPointForNothingDrawn) {
    ShapeDef def = rectangleShape(0, 0, 10, 10);
    // The 6 px stroke does not widen the box: the square still starts at x 30 and is 10 wide.
    def.paths[0].line = LineStyle{6, {}};
    auto shape = shapeOf(def);
    auto holder = spriteOnStage(1, Matrix::translation(30, 40));
    holder->placeChild(1, shape);
    const Rectangle box = shape->getRect(&player().stage());
    EXPECT_DOUBLE_EQ(box.x, 30);
    EXPECT_DOUBLE_EQ(box.width, 10);

    // A sprite with nothing drawn gives a zero-size box at its own origin carried to the stage,
    // here (7, 9).
    auto empty = spriteOnStage(2, Matrix::translation(7, 9));
    const Rectangle nothing = empty->getRect(&player().stage());
    EXPECT_DOUBLE_EQ(nothing.x, 7);
    EXPECT_DOUBLE_EQ(nothing.y, 9);
    EXPECT_EQ(nothing.width, 0);
    EXPECT_EQ(nothing.height, 0);
}

TEST_F(DisplayObjectTest, GetRectCountsAStrokedLineWithoutItsWidth) {
    ShapePath line;
    line.line = LineStyle{4, {}};
    // Only the segment's end points count, giving a box of 10 by 5 with no room for the 4 px
    // stroke.
    line.segments = {{PathSegment::Kind::MoveTo, {0, 0}, {}}, {PathSegment::Kind::LineTo, {10, 5}, {}}};
    auto shape = shapeOf(ShapeDef{{line}});
    spriteOnStage(1, Matrix::translation(30, 40))->placeChild(1, shape);
    const Rectangle box = shape->getRect(&player().stage());
    EXPECT_DOUBLE_EQ(box.x, 30);
    EXPECT_DOUBLE_EQ(box.y, 40);
    EXPECT_DOUBLE_EQ(box.width, 10);
    EXPECT_DOUBLE_EQ(box.height, 5);
}

TEST_F(DisplayObjectTest, GetRectReachesTheTrueExtremesOfCurvesAtAnyTurn) {
    // A lens: the quadratic from (0, 0) through (5, 10.3) to (10, 0), closed by a line.
    ShapePath lens;
    lens.fill = FillStyle{};
    const Point from{0, 0};
    const Point control{5, 10.3};
    const Point to{10, 0};
    // A box over the end and control points would reach y 10.3, but the curve itself peaks at t =
    // 0.5 with y 5.15, so the test measures the curve.
    lens.segments = {{PathSegment::Kind::MoveTo, from, {}}, {PathSegment::Kind::CurveTo, to, control}};
    auto shape = shapeOf(ShapeDef{{lens}});
    auto holder = spriteOnStage(1);
    holder->placeChild(1, shape);
    for (const double degrees : {0.0, 30.0, 90.0, 137.0, -100.0}) {
        Matrix turned{0.8, 0, 0, 0.8, 0, 0};
        turned.rotate(degrees * std::numbers::pi / 180);
        shape->setMatrix(turned);
        // The box of the curve sampled finely, carried to the stage.
        double left = kInfinity, top = kInfinity, right = -kInfinity, bottom = -kInfinity;
        // 100001 samples of the quadratic Bézier formula, carried by the same matrix as the shape,
        // give the expected extremes; the holder has no transform of its own.
        for (int k = 0; k <= 100000; ++k) {
            const double t = k / 100000.0;
            const double u = 1 - t;
            const Point p = transformPoint(turned, {u * u * from.x + 2 * u * t * control.x + t * t * to.x,
                                                    u * u * from.y + 2 * u * t * control.y + t * t * to.y});
            left = std::min(left, p.x);
            top = std::min(top, p.y);
            right = std::max(right, p.x);
            bottom = std::max(bottom, p.y);
        }
        const Rectangle box = shape->getRect(&player().stage());
        EXPECT_NEAR(box.x, left, 1e-6) << degrees;
        EXPECT_NEAR(box.y, top, 1e-6) << degrees;
        EXPECT_NEAR(box.right(), right, 1e-6) << degrees;
        EXPECT_NEAR(box.bottom(), bottom, 1e-6) << degrees;
    }
}

TEST_F(DisplayObjectTest, HitTestPointFindsFilledAreasOfAnythingInside) {
    // A clip holding a faint ring (alpha 3) and, scaled down inside a child, a square.
    auto area = spriteOnStage(1, Matrix::translation(100, 100));
    // The ring's path is the 100 px square followed by the 50 px square; the inner one cuts a
    // hole, and the fill's alpha is 3 of 255.
    ShapePath ring = rectangleShape(0, 0, 100, 100, {0, 0, 0, 3}).paths[0];
    const ShapePath hole = rectangleShape(25, 25, 50, 50).paths[0];
    ring.segments.insert(ring.segments.end(), hole.segments.begin(), hole.segments.end());
    area->placeChild(1, shapeOf(ShapeDef{{ring}}));
    auto inner = std::make_shared<Sprite>(player());
    // At scale 0.5 and x 200 inside the clip at (100, 100), the 20 px square covers stage x 300 to
    // 310 and y 100 to 110, so x 305 hits and x 315 misses.
    inner->setMatrix({0.5, 0, 0, 0.5, 200, 0});
    inner->placeChild(1, shapeOf(rectangleShape(0, 0, 20, 20)));
    area->placeChild(2, inner);

    EXPECT_TRUE(area->hitTestPoint(110, 110, true));   // on the faint ring
    EXPECT_FALSE(area->hitTestPoint(150, 150, true));  // in its hole
    EXPECT_TRUE(area->hitTestPoint(150, 150, false));  // but inside the box
    EXPECT_TRUE(area->hitTestPoint(305, 105, true));   // the scaled square
    EXPECT_FALSE(area->hitTestPoint(315, 105, true));
    EXPECT_FALSE(area->hitTestPoint(99.9, 150, true));
    for (const double bad : {std::nan(""), kInfinity, -kInfinity}) {
        EXPECT_FALSE(area->hitTestPoint(bad, 110, true));
        EXPECT_FALSE(area->hitTestPoint(110, bad, false));
    }
    EXPECT_FALSE(area->hitTestPoint(1e300, -1e300, true));
}

TEST_F(DisplayObjectTest, HitTestPointIgnoresMasksAndWhatCoversIt) {
    auto area = spriteOnStage(1);
    auto mask = shapeOf(rectangleShape(0, 0, 10, 10));
    // The clip depth makes this square a mask over the following depths, yet the square at depth 2
    // still hits at (55, 55), and the larger sprite above it at stage depth 2 does not block it.
    mask->setClipDepth(5);
    area->placeChild(1, mask);
    area->placeChild(2, shapeOf(rectangleShape(50, 50, 10, 10)));
    spriteOnStage(2)->placeChild(1, shapeOf(rectangleShape(0, 0, 300, 300)));
    EXPECT_TRUE(area->hitTestPoint(55, 55, true));
}

TEST_F(DisplayObjectTest, ASquashedMatrixHidesTheObjectFromHitTests) {
    // An all-zero linear part has no inverse, so no stage point can be carried into the clip's
    // space and every hit test fails; a plain translation makes it hittable again.
    auto area = spriteOnStage(1, {0, 0, 0, 0, 10, 10});
    area->placeChild(1, shapeOf(rectangleShape(-5, -5, 10, 10)));
    EXPECT_FALSE(area->hasInverse());
    EXPECT_FALSE(area->hitTestPoint(10, 10, true));
    area->setMatrix(Matrix::translation(10, 10));
    EXPECT_TRUE(area->hasInverse());
    EXPECT_TRUE(area->hitTestPoint(10, 10, true));
}

TEST_F(DisplayObjectTest, ParentAndStageFollowTheHolders) {
    auto sprite = spriteOnStage(3);
    auto child = shapeOf(rectangleShape(0, 0, 1, 1));
    EXPECT_EQ(child->stage(), nullptr);
    sprite->placeChild(1, child);
    EXPECT_EQ(child->parent(), sprite.get());
    EXPECT_EQ(child->stage(), &player().stage());
    EXPECT_EQ(child->depth(), 1);
    // Removing returns what stood at the depth and clears its parent and stage; an empty depth
    // gives null.
    EXPECT_EQ(sprite->removeChildAt(1), child);
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_EQ(child->stage(), nullptr);
    EXPECT_EQ(sprite->removeChildAt(1), nullptr);
}

// A child can outlive what held it (the frame loop keeps the clips it is playing while
// scripts run); it must not go on pointing at freed memory.
TEST_F(DisplayObjectTest, AChildOutlivingItsHolderHasNoHolder) {
    auto sprite = std::make_shared<Sprite>(player());
    auto child = std::make_shared<Sprite>(player());
    sprite->placeChild(1, child);
    sprite.reset();
    EXPECT_EQ(child->holder(), nullptr);
    EXPECT_EQ(child->parent(), nullptr);

    auto look = std::make_shared<Sprite>(player());
    // The sprite passed as the button's first look takes the button as its holder.
    auto button = std::make_shared<SimpleButton>(player(), std::make_shared<ButtonDef>(), look, nullptr,
                                                 nullptr, nullptr);
    EXPECT_EQ(look->holder(), button.get());
    button.reset();
    EXPECT_EQ(look->holder(), nullptr);

    // One that has moved on to another holder keeps it.
    auto first = spriteOnStage(5);
    auto second = spriteOnStage(6);
    auto moved = std::make_shared<Sprite>(player());
    first->placeChild(1, moved);
    second->placeChild(1, moved);
    // Taking first off the stage before the reset lets the reset free it, while moved, already
    // taken by second, must keep second.
    player().stage().removeChildAt(5);
    first.reset();
    EXPECT_EQ(moved->holder(), second.get());
}

TEST_F(DisplayObjectTest, PlacingAChildReplacesWhatStoodAtItsDepth) {
    auto sprite = spriteOnStage(3);
    auto first = shapeOf(rectangleShape(0, 0, 1, 1));
    auto second = shapeOf(rectangleShape(0, 0, 1, 1));
    first->setName("first");
    sprite->placeChild(2, first);
    // Placing at an occupied depth pushes the old child out: it loses its parent and is no longer
    // found by name.
    sprite->placeChild(2, second);
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_EQ(sprite->childAtDepth(2), second.get());
    EXPECT_EQ(sprite->childByName("first"), nullptr);
    // Moving a child to another container takes it from the first.
    auto other = spriteOnStage(4);
    other->placeChild(7, second);
    EXPECT_EQ(sprite->children().size(), 0u);
    EXPECT_EQ(second->parent(), other.get());
    // A container never holds itself, however deep.
    auto inner = std::make_shared<Sprite>(player());
    other->placeChild(8, inner);
    // inner sits in other, so putting other into inner would make a loop, and other into itself is
    // the direct case; both throw ArgumentError and leave other on the stage.
    EXPECT_THROW(inner->placeChild(1, other), ArgumentError);
    EXPECT_THROW(other->placeChild(9, other), ArgumentError);
    EXPECT_EQ(other->parent(), &player().stage());
}

}  // namespace
}  // namespace player
