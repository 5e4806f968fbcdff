#include "shape_painter.hpp"

#include <algorithm>
#include <cmath>

#include "fading_pictures.hpp"

namespace render {

namespace {

void addPoint(std::vector<cairo_path_data_t>& data, player::Point p) {
    cairo_path_data_t point;
    point.point.x = p.x;
    point.point.y = p.y;
    data.push_back(point);
}

void addHeader(std::vector<cairo_path_data_t>& data, cairo_path_data_type_t type, int length) {
    cairo_path_data_t header;
    header.header.type = type;
    header.header.length = length;
    data.push_back(header);
}

std::vector<cairo_path_data_t> cairoPathData(const std::vector<player::PathSegment>& segments) {
    std::vector<cairo_path_data_t> data;
    data.reserve(segments.size() * 4 + 2);
    player::Point current;
    bool started = false;
    for (const player::PathSegment& segment : segments) {
        if (segment.kind == player::PathSegment::Kind::MoveTo) {
            addHeader(data, CAIRO_PATH_MOVE_TO, 2);
            addPoint(data, segment.to);
            current = segment.to;
            started = true;
            continue;
        }
        if (!started) {
            // A path that does not begin with a move starts at the shape's origin.
            addHeader(data, CAIRO_PATH_MOVE_TO, 2);
            addPoint(data, current);
            started = true;
        }
        if (segment.kind == player::PathSegment::Kind::LineTo) {
            addHeader(data, CAIRO_PATH_LINE_TO, 2);
            addPoint(data, segment.to);
        } else {
            // The cubic that traces the same quadratic: both control points two thirds
            // of the way from the ends toward the quadratic's control point.
            const player::Point c = segment.control;
            const player::Point to = segment.to;
            addHeader(data, CAIRO_PATH_CURVE_TO, 4);
            addPoint(data,
                     {current.x + 2.0 / 3.0 * (c.x - current.x), current.y + 2.0 / 3.0 * (c.y - current.y)});
            addPoint(data, {to.x + 2.0 / 3.0 * (c.x - to.x), to.y + 2.0 / 3.0 * (c.y - to.y)});
            addPoint(data, to);
        }
        current = segment.to;
    }
    return data;
}

std::optional<player::Rectangle> pathBounds(const player::ShapePath& path) {
    std::optional<player::Rectangle> box;
    const auto include = [&box](player::Point p) {
        box = box ? player::extendedTo(*box, p) : player::rectangleAround(p);
    };
    for (const player::PathSegment& segment : path.segments) {
        include(segment.to);
        if (segment.kind == player::PathSegment::Kind::CurveTo) {
            include(segment.control);
        }
    }
    if (box && path.line) {
        const double half = std::abs(path.line->width) / 2.0;
        box = player::Rectangle{box->x - half, box->y - half, box->width + 2 * half, box->height + 2 * half};
    }
    return box;
}

// Device pixels around a path's box for anti-aliasing and strokes drawn at least a
// pixel wide.
constexpr double kPathSlack = 2.0;

// How much a matrix scales areas, as one length: the square root of its determinant.
double deviceScale(const cairo_matrix_t& m) {
    return std::sqrt(std::abs(m.xx * m.yy - m.xy * m.yx));
}

// Line widths are in the shape's space and scale with it, but never drawn thinner than
// one device pixel, so that hairlines stay visible when shrunk.
double lineWidth(double width, const cairo_matrix_t& m) {
    return std::max(std::abs(width), 1.0 / deviceScale(m));
}

// How far in device pixels a stroke of this width (in the shape's space) reaches beyond
// its path.
double strokeReach(double width, const cairo_matrix_t& m) {
    return width * deviceScale(m) / 2.0;
}

void setColor(cairo_t* cr, player::Rgba color, double alpha) {
    cairo_set_source_rgba(cr, color.r / 255.0, color.g / 255.0, color.b / 255.0, color.a / 255.0 * alpha);
}

// Paths of fewer segments are appended whole: leaving some out would save less than
// it costs to find them.
constexpr int kFewestSegmentsToTrim = 32;

}  // namespace

void ShapePainter::appendPath(cairo_t* cr, const BuiltPath& path, double reach) {
    // A strip of a large picture shows a band of rows; a long outline crossing it (the
    // track's) would be worked out whole for every strip. A run of segments that stays
    // wholly above the band, or wholly below it, adds no edge inside it, nor does one
    // straight line between the run's ends (it stays on the same side), so the run is
    // replaced by that line: the band's pixels come out the same, and a subpath that
    // never meets the band is left out. A stroke reaches `reach` device pixels beyond its
    // path, and anti-aliasing a pixel more. But cairo fills a path of only level and
    // upright lines by another method, which shades its edges otherwise: a path is
    // appended whole where leaving runs out would turn it into one, or out of one.
    const int points = path.path.num_data;
    if (points < kFewestSegmentsToTrim * 2) {
        cairo_append_path(cr, &path.path);
        return;
    }
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    double clipLeft = 0.0;
    double clipTop = 0.0;
    double clipRight = 0.0;
    double clipBottom = 0.0;
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &clipLeft, &clipTop, &clipRight, &clipBottom);
    cairo_set_matrix(cr, &matrix);
    const double above = clipTop - reach - 2.0;
    const double below = clipBottom + reach + 2.0;
    if (path.bounds) {
        // Within the band whole (a strip of its own, or a picture of the whole stage):
        // nothing to leave out.
        const player::Rectangle box = player::transformBounds(
            player::Matrix{matrix.xx, matrix.yx, matrix.xy, matrix.yy, matrix.x0, matrix.y0}, *path.bounds);
        if (box.y >= above && box.bottom() <= below) {
            cairo_append_path(cr, &path.path);
            return;
        }
    }
    const auto deviceY = [&matrix](const cairo_path_data_t& point) {
        return matrix.yx * point.point.x + matrix.yy * point.point.y + matrix.y0;
    };
    // Whether a segment from `from` is a curve or a slanted line on the device.
    const auto slanted = [&matrix](const cairo_path_data_t& header, const cairo_path_data_t& from) {
        if (header.header.type == CAIRO_PATH_CURVE_TO) {
            return true;
        }
        const cairo_path_data_t& to = (&header)[1];
        const double x = to.point.x - from.point.x;
        const double y = to.point.y - from.point.y;
        constexpr double kLevel = 1.0 / 64.0;
        return std::abs(matrix.xx * x + matrix.xy * y) > kLevel &&
               std::abs(matrix.yx * x + matrix.yy * y) > kLevel;
    };
    bool pathSlanted = false;
    bool trimmedSlanted = false;
    const cairo_path_data_t* from = nullptr;  // the current point
    trimmed_.clear();
    const cairo_path_data_t* subpathStart = nullptr;  // its move, until the subpath meets the band
    const cairo_path_data_t* skippedTo = nullptr;     // the end of the run left out, if any
    bool subpathShown = false;
    const auto addLine = [this](const cairo_path_data_t& to) {
        cairo_path_data_t header;
        header.header.type = CAIRO_PATH_LINE_TO;
        header.header.length = 2;
        trimmed_.push_back(header);
        trimmed_.push_back(to);
    };
    const auto endSubpath = [&] {
        if (subpathShown && skippedTo != nullptr) {
            addLine(*skippedTo);  // the subpath closes from where it truly ends
        }
        subpathStart = nullptr;
        skippedTo = nullptr;
        subpathShown = false;
    };
    double lastY = 0.0;
    for (int i = 0; i < points; i += path.path.data[i].header.length) {
        const cairo_path_data_t& header = path.path.data[i];
        const int length = header.header.length;
        if (header.header.type == CAIRO_PATH_MOVE_TO) {
            endSubpath();
            subpathStart = &header;
            from = &path.path.data[i + 1];
            lastY = deviceY(*from);
            continue;
        }
        if (header.header.type == CAIRO_PATH_CLOSE_PATH) {
            endSubpath();
            continue;
        }
        double top = lastY;
        double bottom = lastY;
        for (int k = 1; k < length; ++k) {
            const double y = deviceY(path.path.data[i + k]);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
        lastY = deviceY(path.path.data[i + length - 1]);
        const bool isSlanted = from != nullptr && slanted(header, *from);
        pathSlanted = pathSlanted || isSlanted;
        from = &path.path.data[i + length - 1];
        if (bottom < above || top > below) {
            skippedTo = from;
            continue;
        }
        trimmedSlanted = trimmedSlanted || isSlanted;
        if (!subpathShown) {
            if (subpathStart != nullptr) {
                trimmed_.insert(trimmed_.end(), subpathStart, subpathStart + 2);
            }
            subpathShown = true;
        }
        if (skippedTo != nullptr) {
            addLine(*skippedTo);
            skippedTo = nullptr;
        }
        trimmed_.insert(trimmed_.end(), &header, &header + length);
    }
    endSubpath();
    if (!pathSlanted || !trimmedSlanted) {
        cairo_append_path(cr, &path.path);
        return;
    }
    cairo_path_t trimmed{CAIRO_STATUS_SUCCESS, trimmed_.data(), static_cast<int>(trimmed_.size())};
    cairo_append_path(cr, &trimmed);
}

ShapePainter::ShapePainter(const player::MovieDef& movie, BitmapPainter& bitmaps) : bitmaps_(bitmaps) {
    for (const auto& [id, def] : movie.characters) {
        if (const auto* shape = std::get_if<player::ShapeDef>(&def)) {
            shapes_.add(*shape);
        }
    }
}

BuiltShape ShapePainter::build(const player::ShapeDef& def) const {
    BuiltShape shape;
    shape.paths.reserve(def.paths.size());
    for (const player::ShapePath& source : def.paths) {
        BuiltPath& path = shape.paths.emplace_back();
        path.data = cairoPathData(source.segments);
        path.path.status = CAIRO_STATUS_SUCCESS;
        path.path.data = path.data.data();
        path.path.num_data = static_cast<int>(path.data.size());
        path.source = &source;
        if (source.fill && source.fill->kind == player::FillStyle::Kind::Bitmap) {
            const player::Matrix& m = source.fill->bitmapMatrix;
            path.shapeToBitmap = {m.a, m.b, m.c, m.d, m.tx, m.ty};
            if (cairo_matrix_invert(&path.shapeToBitmap) == CAIRO_STATUS_SUCCESS) {
                path.fillBitmap = bitmaps_.sourceOf(source.fill->bitmap);
            }
        } else if (source.fill) {
            path.fillPattern = cairoGradient(*source.fill, 1.0);
            path.gradient = gradientTable(source.fill->stops, 1.0);
        }
        path.bounds = pathBounds(source);
        shape.bounds = player::unite(shape.bounds, path.bounds);
    }
    return shape;
}

const BuiltShape& ShapePainter::built(const player::ShapeDef& def, BuiltShape& once) {
    if (const BuiltShape* cached =
            shapes_.find(def, [this](const player::ShapeDef& d) { return build(d); })) {
        return *cached;
    }
    once = build(def);
    return once;
}

void ShapePainter::paint(cairo_t* cr, const player::ShapeDef& def, const cairo_matrix_t& matrix, double alpha,
                         bool coverage, const DeviceBox* boxClip) {
    BuiltShape once;
    const BuiltShape& shape = built(def, once);
    cairo_identity_matrix(cr);
    double clipLeft = 0.0;
    double clipTop = 0.0;
    double clipRight = 0.0;
    double clipBottom = 0.0;
    cairo_clip_extents(cr, &clipLeft, &clipTop, &clipRight, &clipBottom);
    cairo_set_matrix(cr, &matrix);
    const player::Matrix toDevice{matrix.xx, matrix.yx, matrix.xy, matrix.yy, matrix.x0, matrix.y0};
    for (const BuiltPath& path : shape.paths) {
        const player::ShapePath& style = *path.source;
        if (path.path.num_data == 0 || (!style.fill && !style.line) || !path.bounds) {
            continue;
        }
        // A strip of a large picture meets only some of a big shape's paths; working out
        // the others would cost as much as drawing them.
        const player::Rectangle box = player::transformBounds(toDevice, *path.bounds);
        if (box.x - kPathSlack >= clipRight || box.right() + kPathSlack <= clipLeft ||
            box.y - kPathSlack >= clipBottom || box.bottom() + kPathSlack <= clipTop) {
            continue;
        }
        const bool faded = fading_ != nullptr && boxClip != nullptr && !coverage && alpha < 1.0;
        const player::Rectangle partBox{box.x - kPathSlack, box.y - kPathSlack, box.width + 2 * kPathSlack,
                                        box.height + 2 * kPathSlack};
        // Draws the fill or the stroke from its picture where it has one; draws it directly
        // (by `draw`) elsewhere, and on the pixels the picture leaves.
        const auto drawPart = [&](bool stroke, const auto& draw) {
            FadingPictures::Slivers leftToDraw;
            if (!faded || !paintFaded(cr, path, matrix, partBox, alpha, stroke, *boxClip, leftToDraw)) {
                draw();
                return;
            }
            for (const PixelBox& sliver : leftToDraw) {
                cairo_save(cr);
                cairo_identity_matrix(cr);
                cairo_new_path(cr);
                cairo_rectangle(cr, sliver.x, sliver.y, sliver.width, sliver.height);
                cairo_clip(cr);
                cairo_set_matrix(cr, &matrix);
                draw();
                cairo_restore(cr);
            }
        };
        if (style.fill) {
            drawPart(false, [&] {
                cairo_new_path(cr);
                appendPath(cr, path, 0.0);
                if (coverage) {
                    cairo_fill(cr);
                } else {
                    fillPath(cr, path, matrix, alpha);
                }
            });
        }
        if (style.line) {
            drawPart(true, [&] {
                const double width = lineWidth(style.line->width, matrix);
                cairo_new_path(cr);
                appendPath(cr, path, strokeReach(width, matrix));
                cairo_set_line_width(cr, width);
                if (!coverage) {
                    setColor(cr, style.line->color, alpha);
                }
                cairo_stroke(cr);
            });
        }
    }
    cairo_new_path(cr);
}

void ShapePainter::fillPath(cairo_t* cr, const BuiltPath& path, const cairo_matrix_t& matrix, double alpha,
                            bool fading) {
    const player::FillStyle& fill = *path.source->fill;
    if (fill.kind == player::FillStyle::Kind::Solid) {
        setColor(cr, fill.color, alpha);
        cairo_fill_preserve(cr);
    } else if (path.fillPattern) {
        fillGradient(cr, path, alpha, fading);
    } else if (cairo_pattern_t* pattern =
                   path.fillBitmap != nullptr
                       ? BitmapPainter::prepare(*path.fillBitmap, path.shapeToBitmap, matrix)
                       : nullptr) {
        cairo_set_source(cr, pattern);
        if (alpha >= 1.0) {
            cairo_fill_preserve(cr);
        } else {
            cairo_save(cr);
            cairo_clip_preserve(cr);
            cairo_paint_with_alpha(cr, alpha);
            cairo_restore(cr);
        }
    }
}

bool ShapePainter::paintFaded(cairo_t* cr, const BuiltPath& path, const cairo_matrix_t& matrix,
                              const player::Rectangle& box, double alpha, bool stroke, const DeviceBox& clip,
                              FadingPictures::Slivers& leftToDraw) {
    const player::ShapePath& style = *path.source;
    // What drawing the part whole needs, held here so that the part's drawing function
    // captures one reference and costs no allocation.
    struct Whole {
        ShapePainter* painter;
        const BuiltPath* path;
        const cairo_matrix_t* matrix;
        double lineWidth;
    } whole{this, &path, &matrix, stroke ? lineWidth(style.line->width, matrix) : 0.0};
    FadingPictures::Part part;
    part.matrix = matrix;
    part.box = box;
    if (stroke) {
        part.key = &style.line;
        part.kind = FadingPictures::Kind::Coverage;
        const player::Rgba c = style.line->color;
        part.colour = {c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0};
        part.drawWhole = [&whole](cairo_t* onPicture) {
            cairo_set_matrix(onPicture, whole.matrix);
            whole.painter->appendPath(onPicture, *whole.path, strokeReach(whole.lineWidth, *whole.matrix));
            cairo_set_line_width(onPicture, whole.lineWidth);
            cairo_stroke(onPicture);
        };
    } else {
        part.key = &style.fill;
        const player::FillStyle& fill = *style.fill;
        if (fill.kind == player::FillStyle::Kind::Solid) {
            part.kind = FadingPictures::Kind::Coverage;
            part.colour = {fill.color.r / 255.0, fill.color.g / 255.0, fill.color.b / 255.0,
                           fill.color.a / 255.0};
        }
        part.drawWhole = [&whole](cairo_t* onPicture) {
            cairo_set_matrix(onPicture, whole.matrix);
            whole.painter->appendPath(onPicture, *whole.path, 0.0);
            if (whole.path->source->fill->kind == player::FillStyle::Kind::Solid) {
                cairo_fill(onPicture);  // with the opaque source the picture's coverage is drawn with
            } else {
                whole.painter->fillPath(onPicture, *whole.path, *whole.matrix, 1.0, true);
                cairo_new_path(onPicture);
            }
        };
    }
    return fading_->paint(cr, part, alpha, clip, leftToDraw);
}

void ShapePainter::fillGradient(cairo_t* cr, const BuiltPath& path, double alpha, bool fading) {
    if (gradients_.fill(cr, *path.source->fill, path.gradient, alpha, fading)) {
        return;
    }
    if (alpha >= 1.0) {
        cairo_set_source(cr, path.fillPattern.get());
        cairo_fill_preserve(cr);
        return;
    }
    // A fading gradient: its stops faded, which costs far less than a clip.
    if (const CairoPattern faded = cairoGradient(*path.source->fill, alpha)) {
        cairo_set_source(cr, faded.get());
        cairo_fill_preserve(cr);
    }
}

bool ShapePainter::clipTo(cairo_t* cr, const player::ShapeDef& def, const cairo_matrix_t& matrix) {
    BuiltShape once;
    const BuiltShape& shape = built(def, once);
    if (shape.paths.size() != 1 || !shape.paths.front().source->fill || shape.paths.front().source->line) {
        return false;
    }
    cairo_set_matrix(cr, &matrix);
    cairo_new_path(cr);
    cairo_append_path(cr, &shape.paths.front().path);
    cairo_clip(cr);
    return true;
}

std::optional<player::Rectangle> ShapePainter::bounds(const player::ShapeDef& def) {
    BuiltShape once;
    return built(def, once).bounds;
}

}  // namespace render
