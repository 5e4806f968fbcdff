#pragma once
// Vector drawing and bitmaps: the leaves of the display list.

#include <cstdint>
#include <memory>
#include <vector>

#include "definitions.hpp"
#include "display_object.hpp"

namespace player {

// A path flattened to polylines (quadratic curves cut into short lines), kept for hit
// tests and bounds. Built once per shape definition.
struct FlattenedPath {
    std::vector<std::vector<Point>> contours;  // each closed implicitly
    std::vector<Rectangle> contourBounds;      // one per contour, so hit tests skip far contours
    bool filled = false;
    double lineWidth = 0.0;  // 0 when the path is not stroked

    // The edges of the closed contours sorted into horizontal bands, each edge listed
    // in every band its height range touches, so that a fill test looks only at the
    // edges near the point's height. Empty when flatten() did not build it.
    struct Edge {
        Point from;
        Point to;
    };
    double bandTop = 0.0;
    double bandHeight = 0.0;
    std::vector<std::uint32_t> bandStarts;  // band k's edges are bandEdges[bandStarts[k], bandStarts[k + 1])
    std::vector<Edge> bandEdges;
};

// A quadratic curve of a drawn path, kept whole so that bounds reach its true extremes.
struct QuadraticCurve {
    Point from;
    Point control;
    Point to;
};

struct FlattenedShape {
    std::vector<FlattenedPath> paths;
    // Around every drawn contour (filled or stroked), curves to their true extremes; the
    // widths of strokes are not counted.
    std::optional<Rectangle> outlineBounds;
    std::optional<Rectangle> hitBounds;  // around everything a hit test can find, strokes included
    // For bounds through a turn: the convex hull of the drawn contours' points, and the
    // curves whose extremes may lie beyond it.
    std::vector<Point> outlineHull;
    std::vector<QuadraticCurve> curves;
};

FlattenedShape flatten(const ShapeDef& shape);
// Puts the outline of every shape of the movie into movie.outlines (replacing any there).
void buildOutlines(MovieDef& movie);
// Even-odd test against the filled contours of one path, and a distance test against
// its stroke.
bool pathContains(const FlattenedPath& path, Point p);

class Shape : public DisplayObject {
  public:
    Shape(Player& player, std::shared_ptr<const ShapeDef> def, std::shared_ptr<const FlattenedShape> flat)
        : DisplayObject(player, DisplayKind::Shape), def_(std::move(def)), flat_(std::move(flat)) {}

    const ShapeDef& definition() const { return *def_; }
    const FlattenedShape& flattened() const { return *flat_; }

    std::optional<Rectangle> boundsThrough(const Matrix& toTarget) const override;
    bool containsLocalPoint(Point local) const override;

  private:
    std::shared_ptr<const ShapeDef> def_;
    std::shared_ptr<const FlattenedShape> flat_;
};

class Bitmap : public DisplayObject {
  public:
    Bitmap(Player& player, std::shared_ptr<const BitmapDef> def)
        : DisplayObject(player, DisplayKind::Bitmap), def_(std::move(def)) {}

    const BitmapDef& definition() const { return *def_; }

    std::optional<Rectangle> boundsThrough(const Matrix& toTarget) const override;
    bool containsLocalPoint(Point local) const override;  // its whole box

  private:
    std::shared_ptr<const BitmapDef> def_;
};

}  // namespace player
