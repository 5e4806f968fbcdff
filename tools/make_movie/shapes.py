"""Small helpers that turn outlines into the movie file's shape paths.

A contour is a list of segments in absolute coordinates: it starts with
("M", (x, y)) and goes on with ("L", (x, y)) or ("Q", (cx, cy), (x, y)); every
contour is closed. The same contours feed the movie file (as path text) and the
geometry check (flattened to polylines), so what is written is what is checked.
"""

import math


def number(value):
    """Short decimal text of a coordinate: at most four decimals, no "-0"."""
    text = f"{value:.4f}".rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def colour(red, green, blue, alpha=255):
    text = f"#{red:02X}{green:02X}{blue:02X}"
    return text if alpha == 255 else text + f"{alpha:02X}"


# ---------------------------------------------------------------------------
# Contours


def polygon(points):
    contour = [("M", tuple(points[0]))]
    contour += [("L", tuple(point)) for point in points[1:]]
    return contour


def rectangle(x0, y0, x1, y1):
    return polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)])


def octagon(x0, y0, x1, y1, cut):
    """A box with its four corners cut off by `cut` along each side."""
    return polygon([(x0 + cut, y0), (x1 - cut, y0), (x1, y0 + cut), (x1, y1 - cut),
                    (x1 - cut, y1), (x0 + cut, y1), (x0, y1 - cut), (x0, y0 + cut)])


def ellipse_arc(cx, cy, rx, ry, start_degrees, end_degrees, pieces):
    """Quadratic segments along an ellipse, angles measured clockwise on the
    screen from the +x axis. The first point is not included."""
    segments = []
    step = (end_degrees - start_degrees) / pieces
    for index in range(pieces):
        a0 = math.radians(start_degrees + step * index)
        a1 = math.radians(start_degrees + step * (index + 1))
        middle = (a0 + a1) / 2
        reach = 1 / math.cos((a1 - a0) / 2)
        control = (cx + rx * reach * math.cos(middle), cy + ry * reach * math.sin(middle))
        end = (cx + rx * math.cos(a1), cy + ry * math.sin(a1))
        segments.append(("Q", control, end))
    return segments


def ellipse(cx, cy, rx, ry, pieces=8):
    start = (cx + rx, cy)
    return [("M", start)] + ellipse_arc(cx, cy, rx, ry, 0, 360, pieces)


def circle(cx, cy, radius, pieces=8):
    return ellipse(cx, cy, radius, radius, pieces)


def sector(cx, cy, radius, start_degrees, sweep_degrees):
    """A pie slice from the centre, swept clockwise on the screen."""
    pieces = max(1, math.ceil(abs(sweep_degrees) / 45))
    start = (cx + radius * math.cos(math.radians(start_degrees)),
             cy + radius * math.sin(math.radians(start_degrees)))
    return [("M", (cx, cy)), ("L", start)] + ellipse_arc(
        cx, cy, radius, radius, start_degrees, start_degrees + sweep_degrees, pieces)


def rounded_rectangle(x0, y0, x1, y1, radius):
    r = min(radius, (x1 - x0) / 2, (y1 - y0) / 2)
    return [("M", (x0 + r, y0)), ("L", (x1 - r, y0)), ("Q", (x1, y0), (x1, y0 + r)),
            ("L", (x1, y1 - r)), ("Q", (x1, y1), (x1 - r, y1)), ("L", (x0 + r, y1)),
            ("Q", (x0, y1), (x0, y1 - r)), ("L", (x0, y0 + r)), ("Q", (x0, y0), (x0 + r, y0))]


def smooth_closed(points):
    """A closed curve through the midpoints of `points`, each point acting as the
    control of a quadratic: a rounded version of the polygon."""
    count = len(points)
    mids = [((points[i][0] + points[(i + 1) % count][0]) / 2, (points[i][1] + points[(i + 1) % count][1]) / 2)
            for i in range(count)]
    contour = [("M", mids[-1])]
    for index in range(count):
        contour.append(("Q", tuple(points[index]), mids[index]))
    return contour


def filleted(vertices):
    """A closed polygon whose corners are rounded: each vertex is (x, y, r); a
    corner with r > 0 becomes a quadratic from r before the vertex to r after it,
    with the vertex as control point. Corners with r = 0 stay sharp, so a point
    that must lie on the edge can be a vertex of its own."""
    count = len(vertices)
    contour = []
    for index in range(count):
        x, y, r = vertices[index]
        if r <= 0:
            contour.append(("L", (x, y)))
            continue
        px, py, _ = vertices[index - 1]
        nx, ny, _ = vertices[(index + 1) % count]
        before = math.hypot(x - px, y - py)
        after = math.hypot(nx - x, ny - y)
        room_before = before - max(vertices[index - 1][2], 0)
        room_after = after - max(vertices[(index + 1) % count][2], 0)
        if r > room_before + 1e-9 or r > room_after + 1e-9:
            raise ValueError(f"corner ({x}, {y}) is rounded further than its sides allow")
        entry = (x - (x - px) * r / before, y - (y - py) * r / before)
        leave = (x + (nx - x) * r / after, y + (ny - y) * r / after)
        contour.append(("L", entry))
        contour.append(("Q", (x, y), leave))
    return [("M", contour[0][-1])] + contour[1:]


def transformed(contour, matrix):
    a, b, c, d, tx, ty = matrix

    def apply(point):
        return (a * point[0] + c * point[1] + tx, b * point[0] + d * point[1] + ty)

    return [(segment[0],) + tuple(apply(point) for point in segment[1:]) for segment in contour]


def translated(contour, dx, dy):
    return transformed(contour, (1, 0, 0, 1, dx, dy))


# ---------------------------------------------------------------------------
# Output


def path_text(contours):
    parts = []
    for contour in contours:
        for segment in contour:
            parts.append(segment[0])
            for point in segment[1:]:
                parts.append(number(point[0]))
                parts.append(number(point[1]))
        parts.append("Z")
    return " ".join(parts)


def path(contours, fill=None, line=None):
    entry = {"d": path_text(contours)}
    if fill is not None:
        entry["fill"] = fill
    if line is not None:
        entry["line"] = line
    return entry


def shape(character_id, name, paths):
    return {"id": character_id, "type": "shape", "name": name, "paths": paths}


def linear(start, end, stops):
    return {"linear": {"from": [round(start[0], 3), round(start[1], 3)], "to": [round(end[0], 3), round(end[1], 3)],
                       "stops": [[round(ratio, 4), hue] for ratio, hue in stops]}}


def radial(centre, radius, stops):
    return {"radial": {"center": [round(centre[0], 3), round(centre[1], 3)], "radius": round(radius, 3),
                       "stops": [[round(ratio, 4), hue] for ratio, hue in stops]}}


# ---------------------------------------------------------------------------
# Flattening, for checks and previews


def flatten(contour, steps=16):
    """The contour as a closed polyline, quadratics cut into `steps` lines."""
    points = []
    current = None
    for segment in contour:
        kind = segment[0]
        if kind in ("M", "L"):
            current = segment[1]
            points.append(current)
        else:
            control, end = segment[1], segment[2]
            for index in range(1, steps + 1):
                t = index / steps
                u = 1 - t
                points.append((u * u * current[0] + 2 * u * t * control[0] + t * t * end[0],
                               u * u * current[1] + 2 * u * t * control[1] + t * t * end[1]))
            current = end
    return points


def contour_bounds(contours):
    xs = [point[0] for contour in contours for point in flatten(contour)]
    ys = [point[1] for contour in contours for point in flatten(contour)]
    return min(xs), min(ys), max(xs), max(ys)


def clip_to_box(points, x0, y0, x1, y1):
    """Sutherland-Hodgman: a convex polygon cut to a box."""
    edges = [(lambda p: p[0] >= x0, lambda p, q: (x0, p[1] + (q[1] - p[1]) * (x0 - p[0]) / (q[0] - p[0]))),
             (lambda p: p[0] <= x1, lambda p, q: (x1, p[1] + (q[1] - p[1]) * (x1 - p[0]) / (q[0] - p[0]))),
             (lambda p: p[1] >= y0, lambda p, q: (p[0] + (q[0] - p[0]) * (y0 - p[1]) / (q[1] - p[1]), y0)),
             (lambda p: p[1] <= y1, lambda p, q: (p[0] + (q[0] - p[0]) * (y1 - p[1]) / (q[1] - p[1]), y1))]
    for inside, cut in edges:
        result = []
        for index, current in enumerate(points):
            previous = points[index - 1]
            if inside(current):
                if not inside(previous):
                    result.append(cut(previous, current))
                result.append(current)
            elif inside(previous):
                result.append(cut(previous, current))
        points = result
        if not points:
            break
    return points
