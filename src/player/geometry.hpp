#pragma once
// Plain value types of the geometry the scripts see: points, rectangles and the
// affine matrix (a, b, c, d, tx, ty) that maps (x, y) to (a·x + c·y + tx, b·x + d·y + ty).

#include <cmath>
#include <optional>

namespace player {

struct Point {
    double x = 0.0;
    double y = 0.0;
};

struct Rectangle {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;

    double right() const { return x + width; }
    double bottom() const { return y + height; }
    bool contains(Point p) const { return p.x >= x && p.x <= right() && p.y >= y && p.y <= bottom(); }
};

// The smallest rectangle holding both; an empty optional stands for "nothing drawn".
std::optional<Rectangle> unite(const std::optional<Rectangle>& first, const std::optional<Rectangle>& second);
Rectangle rectangleAround(Point p);
Rectangle extendedTo(Rectangle r, Point p);

struct Matrix {
    double a = 1.0;
    double b = 0.0;
    double c = 0.0;
    double d = 1.0;
    double tx = 0.0;
    double ty = 0.0;

    // Follows this matrix by a rotation of q radians about the origin. Every
    // right-hand side uses the values from before the call; with y pointing down
    // the screen a positive q turns clockwise.
    void rotate(double q) {
        const double cosQ = std::cos(q);
        const double sinQ = std::sin(q);
        const Matrix before = *this;
        a = before.a * cosQ - before.b * sinQ;
        b = before.a * sinQ + before.b * cosQ;
        c = before.c * cosQ - before.d * sinQ;
        d = before.c * sinQ + before.d * cosQ;
        tx = before.tx * cosQ - before.ty * sinQ;
        ty = before.tx * sinQ + before.ty * cosQ;
    }

    static Matrix identity() { return {}; }
    static Matrix translation(double x, double y) { return {1.0, 0.0, 0.0, 1.0, x, y}; }
};

inline Point transformPoint(const Matrix& m, Point p) {
    return {m.a * p.x + m.c * p.y + m.tx, m.b * p.x + m.d * p.y + m.ty};
}

// outer ∘ inner: first inner, then outer (a child's matrix is the inner one).
Matrix concat(const Matrix& outer, const Matrix& inner);

// The inverse, or nothing when the matrix squashes the plane to a line or a point.
std::optional<Matrix> invert(const Matrix& m);

// The axis-aligned box around a rectangle carried through a matrix.
Rectangle transformBounds(const Matrix& m, const Rectangle& r);

}  // namespace player
