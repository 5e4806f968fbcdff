/*
 * Turns shape definitions into flattened outlines and answers hit tests and bounds from them.
 * flatten cuts every curve into lines and keeps a box for each contour and an even-odd band index
 * for each filled path. It also keeps a hit box grown by half the stroke, a drawing box widened to
 * the curves' true extremes, and the convex hull of all drawn points. buildOutlines does this once
 * for every shape of a movie. Shape::containsLocalPoint rejects points outside the hit box, then
 * asks each path whether its fill or its stroke holds the point. Shape::boundsThrough maps the box
 * when the matrix keeps the axes, and otherwise maps the hull and curves; bitmaps answer from
 * their plain pixel rectangle.
 */
#include "shape.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace player {

namespace {

// Quadratic curves are cut into enough lines that no point of the curve lies further
// than this from them, in the shape's own pixels ...
constexpr double kFlatteningTolerance = 0.05;
// ... up to this many lines, which a bend of 819 px already needs; a curve bent further
// strays further from its lines, so that no movie's curves multiply beyond memory.
constexpr int kMaxCurvePieces = 64;

int curvePieces(Point from, Point control, Point to) {
    // The chord of a piece of parameter length h strays at most h² |p0 - 2c + p2| / 4.
    const double ddx = from.x - 2.0 * control.x + to.x;
    const double ddy = from.y - 2.0 * control.y + to.y;
    // Solving h² |d| / 4 ≤ 0.05 for the piece length gives sqrt(|d| / 0.2) pieces, where d = from
    // − 2·control + to. A curve with |d| = 20 needs sqrt(100) = 10 pieces. A straight one (d = 0)
    // or a NaN result gives 1.
    const double pieces = std::ceil(std::sqrt(std::hypot(ddx, ddy) / (4.0 * kFlatteningTolerance)));
    if (!(pieces >= 1.0)) {
        return 1;
    }
    // Values at or past the cap take the cap, which also keeps an infinite count from being cast.
    return pieces >= kMaxCurvePieces ? kMaxCurvePieces : static_cast<int>(pieces);
}

// Needs at least one point; flatten only keeps contours that are not empty.
Rectangle boundsOf(const std::vector<Point>& points) {
    Rectangle box = rectangleAround(points.front());
    for (const Point& p : points) {
        box = extendedTo(box, p);
    }
    return box;
}

Rectangle grown(Rectangle r, double by) {
    return {r.x - by, r.y - by, r.width + 2.0 * by, r.height + 2.0 * by};
}

// Twice the signed area of the triangle o, a, b: positive when b lies on the counter-clockwise
// side of the line from o to a, and zero when the three points are in line.
double cross(Point o, Point a, Point b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The points that can be corners of the hull: those not strictly inside the polygon of
// the extreme points in eight directions, which for a drawing's outline is most of them
// gone before the sort.
std::vector<Point> possibleCorners(std::vector<Point> points) {
    // Small sets skip the pruning and go straight to the sort.
    if (points.size() < 16) {
        return points;
    }
    // The eight directions run round in turn, so the extremes found for them form a convex polygon
    // in the same turning order.
    constexpr std::array<Point, 8> kDirections = {Point{1, 0},  Point{1, 1},   Point{0, 1},  Point{-1, 1},
                                                  Point{-1, 0}, Point{-1, -1}, Point{0, -1}, Point{1, -1}};
    std::array<Point, 8> extremes;
    // Starting every extreme at the first point and replacing it only on a strictly larger
    // projection makes each direction's winner the earliest point with the largest projection.
    extremes.fill(points.front());
    for (const Point& p : points) {
        for (std::size_t d = 0; d < kDirections.size(); ++d) {
            const Point& e = extremes[d];
            if (p.x * kDirections[d].x + p.y * kDirections[d].y >
                e.x * kDirections[d].x + e.y * kDirections[d].y) {
                extremes[d] = p;
            }
        }
    }
    // The extremes in turn around, so each point inside lies on the same side of every edge.
    const auto strictlyInside = [&extremes](Point p) {
        bool anyEdge = false;
        for (std::size_t d = 0; d < extremes.size(); ++d) {
            const Point& from = extremes[d];
            const Point& to = extremes[(d + 1) % extremes.size()];
            // Repeated extremes, where one point wins two directions, give no edge and are passed
            // over.
            if (from.x == to.x && from.y == to.y) {
                continue;
            }
            anyEdge = true;
            // Points on an edge, the extremes themselves and NaN points all fail this test and are
            // kept, so no possible corner is dropped.
            if (!(cross(from, to, p) > 0.0)) {
                return false;
            }
        }
        // When every extreme is the same point there is no polygon, and nothing is removed.
        return anyEdge;
    };
    std::erase_if(points, strictlyInside);
    return points;
}

std::vector<Point> convexHull(std::vector<Point> points) {
    points = possibleCorners(std::move(points));
    // Sorted by x, then by y, for the monotone chain walk below.
    std::sort(points.begin(), points.end(),
              [](Point l, Point r) { return l.x < r.x || (l.x == r.x && l.y < r.y); });
    // Fewer than three points are their own hull and are returned as sorted.
    if (points.size() < 3) {
        return points;
    }
    // Room for both chains: the lower one takes at most n places and the upper one the rest.
    std::vector<Point> hull(2 * points.size());
    std::size_t k = 0;
    for (const Point& p : points) {
        // A point that does not make a strict left turn with the last two pops them, so points in
        // line along an edge are dropped and only corners remain. For (0,0), (0,1), (1,0), (1,1),
        // the lower chain becomes (0,0), (1,0), (1,1).
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0.0) {
            --k;
        }
        hull[k++] = p;
    }
    // The upper chain may pop back only as far as the last lower point, never into the lower
    // chain. It starts from the next-to-last point because the last one is already on the hull.
    const std::size_t lowerSize = k + 1;
    for (auto it = points.rbegin() + 1; it != points.rend(); ++it) {
        while (k >= lowerSize && cross(hull[k - 2], hull[k - 1], *it) <= 0.0) {
            --k;
        }
        hull[k++] = *it;
    }
    // The walk ends on the first point again, and that copy is dropped: the square above gives
    // (0,0), (1,0), (1,1), (0,1).
    hull.resize(k - 1);
    return hull;
}

// The box grown to hold the points of a quadratic curve where it turns back along x or y
// (its endpoints are held already).
Rectangle extendedToCurveExtremes(Rectangle box, const QuadraticCurve& curve) {
    const auto at = [&](double t) {
        const double u = 1.0 - t;
        return Point{u * u * curve.from.x + 2.0 * u * t * curve.control.x + t * t * curve.to.x,
                     u * u * curve.from.y + 2.0 * u * t * curve.control.y + t * t * curve.to.y};
    };
    // A coordinate turns back where its derivative is zero: t = (from − control) / (from −
    // 2·control + to). For x going 0, 10, 0 this is t = −10 / −20 = 0.5, where x = 5. A zero bend
    // means the coordinate never turns back, which is marked with t = −1.
    const auto turnsBackAt = [](double from, double control, double to) {
        const double bend = from - 2.0 * control + to;
        return bend == 0.0 ? -1.0 : (from - control) / bend;
    };
    for (const double t : {turnsBackAt(curve.from.x, curve.control.x, curve.to.x),
                           turnsBackAt(curve.from.y, curve.control.y, curve.to.y)}) {
        // Only turns strictly inside the curve count; its ends are in the box already.
        if (t > 0.0 && t < 1.0) {
            box = extendedTo(box, at(t));
        }
    }
    return box;
}

// Mapping the three points maps the whole curve, since a quadratic curve keeps its form under a
// matrix that scales, turns, skews and moves.
QuadraticCurve transformCurve(const Matrix& m, const QuadraticCurve& curve) {
    return {transformPoint(m, curve.from), transformPoint(m, curve.control), transformPoint(m, curve.to)};
}

bool crosses(Point a, Point b, Point p) {
    // An edge counts only when one end has a y above p.y and the other does not. A vertex shared
    // by two edges is then counted once, and level edges never reach the division.
    if ((a.y > p.y) == (b.y > p.y)) {
        return false;
    }
    // The ray from p towards +x then crosses the edge when p lies left of where the edge meets p's
    // level.
    return p.x < a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y);
}

// Bands are as many as keep a few edges in each, and few enough that the edges, each
// listed in every band it reaches, take a few times their own number of places at most.
constexpr std::size_t kEdgesPerBand = 4;
constexpr std::size_t kMaxBands = 256;
constexpr std::size_t kMaxListingsPerEdge = 8;

// Gives the band of a y, clamped to 0 .. bands − 1; NaN and any y below bandTop fall to band 0.
// With top 0, height 10 and 4 bands, y = 25 gives 2, y = −3 gives 0 and y = 100 gives 3.
std::size_t bandOf(const FlattenedPath& path, double y, std::size_t bands) {
    const double at = std::floor((y - path.bandTop) / path.bandHeight);
    if (!(at > 0.0)) {
        return 0;
    }
    return at >= static_cast<double>(bands - 1) ? bands - 1 : static_cast<std::size_t>(at);
}

// Calls visit(a, b) for every edge of the closed contours that a level ray can cross.
template <typename Visit>
void forEachSlantedEdge(const FlattenedPath& path, Visit&& visit) {
    for (const auto& contour : path.contours) {
        // previous starts at the last point, so the closing edge from last to first is visited
        // too. Level edges are left out, since no level ray crosses them.
        for (std::size_t j = 0, previous = contour.size() - 1; j < contour.size(); previous = j++) {
            if (contour[previous].y != contour[j].y) {
                visit(contour[previous], contour[j]);
            }
        }
    }
}

// Splits a filled path's height into equal bands and lists every slanted edge in each band its y
// range reaches, so a test at one y looks at one band only.
void buildBands(FlattenedPath& path) {
    std::optional<Rectangle> extent;
    std::size_t edgeCount = 0;
    for (std::size_t i = 0; i < path.contours.size(); ++i) {
        extent = unite(extent, path.contourBounds[i]);
        // The count includes level edges: they are listed in no band, but they still help size the
        // band count.
        edgeCount += path.contours[i].size();
    }
    if (!extent || !std::isfinite(extent->y) || !std::isfinite(extent->height) || extent->height <= 0.0) {
        return;  // the plain walk over the contours does for these
    }
    path.bandTop = extent->y;
    // Starts at one band per four edges, so 400 edges give 100 bands. The count is halved while
    // tall edges, listed in many bands, would take more than eight places per edge, and a single
    // band always ends the loop.
    std::size_t bands = std::clamp<std::size_t>(edgeCount / kEdgesPerBand, 1, kMaxBands);
    while (true) {
        path.bandHeight = extent->height / static_cast<double>(bands);
        std::size_t listings = 0;
        forEachSlantedEdge(path, [&](Point a, Point b) {
            listings += bandOf(path, std::max(a.y, b.y), bands) - bandOf(path, std::min(a.y, b.y), bands) + 1;
        });
        if (bands == 1 || listings <= kMaxListingsPerEdge * edgeCount) {
            break;
        }
        bands /= 2;
    }
    // Counted first, then placed, so that the bands cost two allocations however many.
    const auto forEachListing = [&](auto&& list) {
        forEachSlantedEdge(path, [&](Point a, Point b) {
            const std::size_t last = bandOf(path, std::max(a.y, b.y), bands);
            for (std::size_t k = bandOf(path, std::min(a.y, b.y), bands); k <= last; ++k) {
                list(k, a, b);
            }
        });
    };
    // bandStarts[k + 1] first counts the listings of band k. The running sum then turns it into
    // where band k's edges start, so band k owns bandEdges[bandStarts[k] .. bandStarts[k + 1]).
    path.bandStarts.assign(bands + 1, 0);
    forEachListing([&](std::size_t k, Point, Point) { ++path.bandStarts[k + 1]; });
    for (std::size_t k = 1; k <= bands; ++k) {
        path.bandStarts[k] += path.bandStarts[k - 1];
    }
    path.bandEdges.resize(path.bandStarts[bands]);
    // A write cursor for each band, starting at its first place. The second walk sees the same
    // edges in the same bands as the count, because bandHeight no longer changes.
    std::vector<std::uint32_t> next(path.bandStarts.begin(), path.bandStarts.end() - 1);
    forEachListing([&](std::size_t k, Point a, Point b) { path.bandEdges[next[k]++] = {a, b}; });
}

bool evenOddInside(const FlattenedPath& path, Point p) {
    // An empty bandStarts means this path got no band index, and the walk over all contours below
    // is used instead.
    if (!path.bandStarts.empty()) {
        const std::size_t bands = path.bandStarts.size() - 1;
        if (!(p.y >= path.bandTop)) {
            return false;  // above every edge (or NaN); below them the last band finds no crossing
        }
        // bandOf never decreases as y grows, so every edge whose y range holds p.y was listed in
        // this band.
        const std::size_t band = bandOf(path, p.y, bands);
        bool inside = false;
        // Even-odd rule: an odd number of crossings to the right of p means inside.
        for (std::uint32_t e = path.bandStarts[band]; e < path.bandStarts[band + 1]; ++e) {
            if (crosses(path.bandEdges[e].from, path.bandEdges[e].to, p)) {
                inside = !inside;
            }
        }
        return inside;
    }
    // The boxes are used only when there is one per contour.
    const bool boxed = path.contourBounds.size() == path.contours.size();
    bool inside = false;
    for (std::size_t i = 0; i < path.contours.size(); ++i) {
        if (boxed) {
            const Rectangle& box = path.contourBounds[i];
            // A ray towards +x crosses nothing of a contour beside or beyond it.
            if (p.y < box.y || p.y > box.bottom() || p.x > box.right()) {
                continue;
            }
        }
        const auto& contour = path.contours[i];
        const std::size_t count = contour.size();
        for (std::size_t j = 0, previous = count - 1; j < count; previous = j++) {
            if (crosses(contour[j], contour[previous], p)) {
                inside = !inside;
            }
        }
    }
    return inside;
}

// p is projected onto the line through a and b, the projection is clamped to the segment, and the
// squared distance is compared, which needs no root. A zero-length segment measures to a alone.
// With a = (0,0), b = (10,0) and p = (12,1), t clamps to 1 and the distance² is 5, outside a
// radius of 2 (4).
bool nearSegment(Point p, Point a, Point b, double radiusSquared) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    double t = 0.0;
    if (lengthSquared > 0.0) {
        t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared, 0.0, 1.0);
    }
    const double ex = a.x + t * dx - p.x;
    const double ey = a.y + t * dy - p.y;
    return ex * ex + ey * ey <= radiusSquared;
}

bool onStroke(const FlattenedPath& path, Point p) {
    // Only the segments between consecutive points count, without the closing edge that the fill
    // test adds. Half the stroke width is the reach on each side.
    const double half = path.lineWidth / 2.0;
    const bool boxed = path.contourBounds.size() == path.contours.size();
    for (std::size_t i = 0; i < path.contours.size(); ++i) {
        if (boxed && !grown(path.contourBounds[i], half).contains(p)) {
            continue;
        }
        const auto& contour = path.contours[i];
        // A contour of a single point is a dot, hit within half the width of it.
        if (contour.size() == 1 && nearSegment(p, contour[0], contour[0], half * half)) {
            return true;
        }
        for (std::size_t j = 1; j < contour.size(); ++j) {
            if (nearSegment(p, contour[j - 1], contour[j], half * half)) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

FlattenedShape flatten(const ShapeDef& shape) {
    FlattenedShape flat;
    std::vector<Point> drawnPoints;
    for (const ShapePath& path : shape.paths) {
        FlattenedPath out;
        out.filled = path.fill.has_value();
        // Only a positive, finite width is taken as the stroke's width.
        if (path.line && path.line->width > 0.0 && std::isfinite(path.line->width)) {
            out.lineWidth = path.line->width;
        }
        // A path with a line of any width still counts in the bounds and the hull. A path with
        // neither fill nor line is flattened but then dropped.
        const bool drawn = out.filled || path.line.has_value();
        std::vector<Point> contour;
        Point pen;  // a path that starts without a move starts at the origin
        auto closeContour = [&] {
            if (!contour.empty()) {
                out.contours.push_back(std::move(contour));
            }
            contour.clear();
        };
        for (const PathSegment& segment : path.segments) {
            switch (segment.kind) {
                case PathSegment::Kind::MoveTo:
                    // A move ends the contour so far and starts the next one at its point.
                    closeContour();
                    contour.push_back(segment.to);
                    break;
                case PathSegment::Kind::LineTo:
                    // A line or curve with no contour open starts one at the pen.
                    if (contour.empty()) {
                        contour.push_back(pen);
                    }
                    contour.push_back(segment.to);
                    break;
                case PathSegment::Kind::CurveTo: {
                    if (contour.empty()) {
                        contour.push_back(pen);
                    }
                    // Curves are kept only for drawn paths, so that the bounds can later be
                    // widened to their true extremes.
                    if (drawn) {
                        flat.curves.push_back({pen, segment.control, segment.to});
                    }
                    const int pieces = curvePieces(pen, segment.control, segment.to);
                    // Inner points sit at t = k / pieces; with 4 pieces that is t = 0.25, 0.5 and
                    // 0.75. The endpoint follows as given rather than computed.
                    for (int k = 1; k < pieces; ++k) {
                        const double t = static_cast<double>(k) / pieces;
                        const double u = 1.0 - t;
                        contour.push_back(
                            {u * u * pen.x + 2.0 * u * t * segment.control.x + t * t * segment.to.x,
                             u * u * pen.y + 2.0 * u * t * segment.control.y + t * t * segment.to.y});
                    }
                    contour.push_back(segment.to);
                    break;
                }
            }
            // The pen follows the end of every segment, moves included, since the next segment
            // starts there.
            pen = segment.to;
        }
        closeContour();
        if (!drawn) {
            continue;
        }
        for (const auto& points : out.contours) {
            const Rectangle box = boundsOf(points);
            out.contourBounds.push_back(box);
            // The hit box takes half the line width on each side, so stroke hits near an edge pass
            // the first check. The outline box holds the drawn points alone.
            flat.hitBounds = unite(flat.hitBounds, grown(box, out.lineWidth / 2.0));
            flat.outlineBounds = unite(flat.outlineBounds, box);
            drawnPoints.insert(drawnPoints.end(), points.begin(), points.end());
        }
        // Only fills are tested by crossings, so only they get bands.
        if (out.filled) {
            buildBands(out);
        }
        flat.paths.push_back(std::move(out));
    }
    if (flat.outlineBounds) {
        // Flattened points lie on the curves but can miss a curve's extreme between two of them,
        // so each curve's exact turning points are added.
        for (const QuadraticCurve& curve : flat.curves) {
            flat.outlineBounds = extendedToCurveExtremes(*flat.outlineBounds, curve);
        }
    }
    // The hull of all drawn points serves boundsThrough when the matrix turns or skews.
    flat.outlineHull = convexHull(std::move(drawnPoints));
    return flat;
}

void buildOutlines(MovieDef& movie) {
    for (const auto& [id, def] : movie.characters) {
        // Every shape character gets an outline, replacing any it had.
        if (const auto* shape = std::get_if<ShapeDef>(&def)) {
            movie.outlines[id] = std::make_shared<const FlattenedShape>(flatten(*shape));
        }
    }
}

bool pathContains(const FlattenedPath& path, Point p) {
    // A point counts when it is inside the fill by the even-odd rule, or within half the line
    // width of the stroke.
    if (path.filled && evenOddInside(path, p)) {
        return true;
    }
    return path.lineWidth > 0.0 && onStroke(path, p);
}

std::optional<Rectangle> Shape::boundsThrough(const Matrix& toTarget) const {
    const FlattenedShape& flat = *flat_;
    if (!flat.outlineBounds) {
        return std::nullopt;
    }
    // Scaling and moving keep the box's corners on the drawing's extremes; a turn
    // needs the outline itself.
    if ((toTarget.b == 0.0 && toTarget.c == 0.0) || flat.outlineHull.empty()) {
        return transformBounds(toTarget, *flat.outlineBounds);
    }
    // The hull's corners are the outline's extreme points in every direction, so their mapped box
    // holds the flattened drawing. The mapped curves' own turning points then add what lies
    // between the pieces.
    Rectangle box = rectangleAround(transformPoint(toTarget, flat.outlineHull.front()));
    for (const Point& p : flat.outlineHull) {
        box = extendedTo(box, transformPoint(toTarget, p));
    }
    for (const QuadraticCurve& curve : flat.curves) {
        box = extendedToCurveExtremes(box, transformCurve(toTarget, curve));
    }
    return box;
}

bool Shape::containsLocalPoint(Point local) const {
    const FlattenedShape& flat = *flat_;
    // The hit box, grown by half the stroke, rejects most points before any path is looked at.
    if (!flat.hitBounds || !flat.hitBounds->contains(local)) {
        return false;
    }
    return std::any_of(flat.paths.begin(), flat.paths.end(),
                       [&](const FlattenedPath& path) { return pathContains(path, local); });
}

std::optional<Rectangle> Bitmap::boundsThrough(const Matrix& toTarget) const {
    // A bitmap with no width or height has no bounds and, below, takes no hits.
    if (def_->width <= 0 || def_->height <= 0) {
        return std::nullopt;
    }
    return transformBounds(toTarget,
                           {0.0, 0.0, static_cast<double>(def_->width), static_cast<double>(def_->height)});
}

bool Bitmap::containsLocalPoint(Point local) const {
    return def_->width > 0 && def_->height > 0 &&
           Rectangle{0.0, 0.0, static_cast<double>(def_->width), static_cast<double>(def_->height)}.contains(
               local);
}

}  // namespace player
