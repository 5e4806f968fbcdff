/*
 * Free functions on points, rectangles and matrices. They unite optional bounds, grow a box point
 * by point, compose and invert affine matrices, and box a transformed rectangle by its four
 * corners.
 */
#include "geometry.hpp"

#include <algorithm>

namespace player {

std::optional<Rectangle> unite(const std::optional<Rectangle>& first,
                               const std::optional<Rectangle>& second) {
    // An empty side means nothing drawn, so the other side is returned; two empties stay empty.
    if (!first) {
        return second;
    }
    if (!second) {
        return first;
    }
    const double left = std::min(first->x, second->x);
    const double top = std::min(first->y, second->y);
    const double right = std::max(first->right(), second->right());
    const double bottom = std::max(first->bottom(), second->bottom());
    return Rectangle{left, top, right - left, bottom - top};
}

Rectangle rectangleAround(Point p) {
    return {p.x, p.y, 0.0, 0.0};
}

Rectangle extendedTo(Rectangle r, Point p) {
    const double left = std::min(r.x, p.x);
    const double top = std::min(r.y, p.y);
    const double right = std::max(r.right(), p.x);
    const double bottom = std::max(r.bottom(), p.y);
    return {left, top, right - left, bottom - top};
}

Matrix concat(const Matrix& outer, const Matrix& inner) {
    // Inner is applied first: with outer a 2 and tx 5, an inner tx 10 becomes 2·10 + 5 = 25.
    return {
        outer.a * inner.a + outer.c * inner.b,
        outer.b * inner.a + outer.d * inner.b,
        outer.a * inner.c + outer.c * inner.d,
        outer.b * inner.c + outer.d * inner.d,
        outer.a * inner.tx + outer.c * inner.ty + outer.tx,
        outer.b * inner.tx + outer.d * inner.ty + outer.ty,
    };
}

std::optional<Matrix> invert(const Matrix& m) {
    const double determinant = m.a * m.d - m.b * m.c;
    // A zero determinant means a squashed plane; a non-finite one means the values overflowed.
    if (determinant == 0.0 || !std::isfinite(determinant)) {
        return std::nullopt;
    }
    const Matrix inverse{
        m.d / determinant,
        -m.b / determinant,
        -m.c / determinant,
        m.a / determinant,
        (m.c * m.ty - m.d * m.tx) / determinant,
        (m.b * m.tx - m.a * m.ty) / determinant,
    };
    // A tiny nonzero determinant can still overflow the divisions, so the results are checked too.
    const bool finite = std::isfinite(inverse.a) && std::isfinite(inverse.b) && std::isfinite(inverse.c) &&
                        std::isfinite(inverse.d) && std::isfinite(inverse.tx) && std::isfinite(inverse.ty);
    if (!finite) {
        return std::nullopt;
    }
    return inverse;
}

Rectangle transformBounds(const Matrix& m, const Rectangle& r) {
    // Every corner counts: a quarter turn (b 1, c −1) of box 0,0,10,10 gives corners (0,0),
    // (0,10), (−10,0), (−10,10), so the box spans x −10 to 0.
    Rectangle box = rectangleAround(transformPoint(m, {r.x, r.y}));
    box = extendedTo(box, transformPoint(m, {r.right(), r.y}));
    box = extendedTo(box, transformPoint(m, {r.x, r.bottom()}));
    return extendedTo(box, transformPoint(m, {r.right(), r.bottom()}));
}

}  // namespace player
