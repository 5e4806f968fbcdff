"""The intro of the movie: the loader cog, the maker's animated "brastolune" logo,
the slogan clip, the white edge bars and the title screen's backdrop, with the
main timeline's tags for frames 1 to 300 on the intro's own depths.

make_movie.py imports this module and calls `characters()` and `main_frames()`;
both return plain dicts and lists in the movie file's format, the same on every
run (no randomness, no clock).

The small artwork (cog, letters, arrows, the car, the clouds) is drawn as signed
distance fields: each piece is a union of round strokes and simple solids, traced
into polygon outlines with marching squares and thinned to a fixed tolerance. The
large pictures are written directly as paths with quadratic curves.

Depths used on the main timeline: 1 (loader, then the intro's background),
3 (the slogan clip), 11 to 50 (the logo), 53 (the title backdrop), 138 to 144
(the white bars). Everything else belongs to the rest of the movie.
"""

import math

import fonts
from shapes import clip_to_box

# ---------------------------------------------------------------------------
# Character ids

LOADER_CLIP = 3
SLOGAN_TEXT = 48
SLOGAN_TEXT_CLIP = 49
SHINE_MASK = 51
SHINE_TEXT = 52
SHINE_TEXT_CLIP = 53
SLOGAN_CLIP = 54
WHITE_BAR = 56
TITLE_BACKDROP = 59
INTRO_BACKDROP = 60

LETTER_IDS = list(range(4, 14))  # b r a s t o l u n e
ARROW_IDS = list(range(14, 18))  # up, right, down, left
GLOW = 18
COG_SHAPE = 200

# ---------------------------------------------------------------------------
# Depths on the main timeline

BACKGROUND_DEPTH = 1
SLOGAN_DEPTH = 3
GLOW_DEPTH = 11
ARROW_DEPTHS = [13, 15, 17, 19]
LETTER_DEPTHS = [21 + 2 * index for index in range(10)]
TITLE_BACKDROP_DEPTH = 53
WHITE_BAR_DEPTHS = [138, 140, 142, 144]

INTRO_DEPTHS = [BACKGROUND_DEPTH, SLOGAN_DEPTH, GLOW_DEPTH] + ARROW_DEPTHS + LETTER_DEPTHS

STAGE_WIDTH = 320
STAGE_HEIGHT = 480

SLOGAN_ORIGIN = (-101.25, -14.5)
SLOGAN_FONT = "Balloon Bd BT"
SLOGAN_WORDS = "Juegos publicitarios"

# Where the logo sits on the stage: the arrows' hub, and the word's baseline.
ARROW_HUB = (160.0, 118.0)
ARROW_FINAL_SCALE = 1.285706
WORD_BASELINE = 232.0
WORD_CENTRE_X = 160.0


# ---------------------------------------------------------------------------
# Signed distance fields: negative inside, positive outside, in pixels.


def circle(cx, cy, radius):
    return lambda x, y: math.hypot(x - cx, y - cy) - radius


def stroke_segment(ax, ay, bx, by, half_width):
    """A straight stroke with round ends."""
    dx, dy = bx - ax, by - ay
    length_squared = dx * dx + dy * dy or 1e-12

    def field(x, y):
        t = ((x - ax) * dx + (y - ay) * dy) / length_squared
        t = 0.0 if t < 0.0 else 1.0 if t > 1.0 else t
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - half_width

    return field


def stroke_arc(cx, cy, radius, start_degrees, end_degrees, half_width):
    """A stroke along a circular arc with round ends. Angles grow clockwise on
    the screen (y points down) and the arc runs from start to end."""
    start = math.radians(start_degrees)
    span = math.radians(end_degrees - start_degrees)
    ends = [(cx + radius * math.cos(angle), cy + radius * math.sin(angle))
            for angle in (start, start + span)]

    def field(x, y):
        angle = (math.atan2(y - cy, x - cx) - start) % (2.0 * math.pi)
        if angle <= span:
            return abs(math.hypot(x - cx, y - cy) - radius) - half_width
        return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - half_width

    return field


def stroke_polyline(points, half_width):
    """A stroke along a polyline with round ends (for curves that are not circles)."""
    segments = []
    for (ax, ay), (bx, by) in zip(points, points[1:]):
        dx, dy = bx - ax, by - ay
        segments.append((ax, ay, dx, dy, dx * dx + dy * dy or 1e-12))
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    box = (min(xs) - half_width, min(ys) - half_width, max(xs) + half_width, max(ys) + half_width)

    def field(x, y):
        # Far from the whole stroke the distance to its box is a safe lower bound.
        outside = max(box[0] - x, x - box[2], box[1] - y, y - box[3])
        if outside > 1.0:
            return outside
        best = float("inf")
        for ax, ay, dx, dy, length_squared in segments:
            t = ((x - ax) * dx + (y - ay) * dy) / length_squared
            t = 0.0 if t < 0.0 else 1.0 if t > 1.0 else t
            ex, ey = x - ax - t * dx, y - ay - t * dy
            distance_squared = ex * ex + ey * ey
            if distance_squared < best:
                best = distance_squared
        return math.sqrt(best) - half_width

    return field


def rounded_box(cx, cy, half_width, half_height, corner):
    def field(x, y):
        qx = abs(x - cx) - half_width + corner
        qy = abs(y - cy) - half_height + corner
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - corner

    return field


def polygon(points):
    """Exact distance to a simple polygon (either winding)."""
    count = len(points)

    def field(x, y):
        best = float("inf")
        inside = False
        for index in range(count):
            ax, ay = points[index]
            bx, by = points[(index + 1) % count]
            dx, dy = bx - ax, by - ay
            t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)
            t = 0.0 if t < 0.0 else 1.0 if t > 1.0 else t
            ex, ey = x - ax - t * dx, y - ay - t * dy
            best = min(best, ex * ex + ey * ey)
            if (ay > y) != (by > y) and x < ax + (y - ay) * dx / dy:
                inside = not inside
        distance = math.sqrt(best)
        return -distance if inside else distance

    return field


def grown(field, amount):
    """The shape made bigger by `amount` all round, which also rounds its corners."""
    return lambda x, y: field(x, y) - amount


def union(*fields):
    return lambda x, y: min(field(x, y) for field in fields)


def subtract(field, cutter):
    return lambda x, y: max(field(x, y), -cutter(x, y))


def intersect(*fields):
    return lambda x, y: max(field(x, y) for field in fields)


def half_plane(nx, ny, offset):
    """Inside where nx·x + ny·y < offset (n of unit length)."""
    return lambda x, y: nx * x + ny * y - offset


# ---------------------------------------------------------------------------
# From a field to outlines


def trace_outlines(field, box, step, tolerance):
    """Closed outlines of the area where `field` < 0 inside `box` (x0, y0, x1, y1),
    sampled every `step` pixels and thinned so that no point strays more than
    `tolerance` from the traced curve. The box must hold the whole shape."""
    x0, y0, x1, y1 = box
    x0, y0 = x0 - 2 * step, y0 - 2 * step
    columns = int(math.ceil((x1 + 2 * step - x0) / step)) + 1
    rows = int(math.ceil((y1 + 2 * step - y0) / step)) + 1
    values = [[field(x0 + i * step, y0 + j * step) for i in range(columns)] for j in range(rows)]
    for j in range(rows):
        values[j][0] = values[j][-1] = max(values[j][0], values[j][-1], step)
    for i in range(columns):
        values[0][i] = max(values[0][i], step)
        values[-1][i] = max(values[-1][i], step)

    def crossing(edge):
        kind, i, j = edge
        va = values[j][i]
        if kind == "h":
            vb = values[j][i + 1]
            t = va / (va - vb)
            return (x0 + (i + t) * step, y0 + j * step)
        vb = values[j + 1][i]
        t = va / (va - vb)
        return (x0 + i * step, y0 + (j + t) * step)

    neighbours = {}

    def link(a, b):
        neighbours.setdefault(a, []).append(b)
        neighbours.setdefault(b, []).append(a)

    for j in range(rows - 1):
        row, below = values[j], values[j + 1]
        for i in range(columns - 1):
            v0, v1, v2, v3 = row[i], row[i + 1], below[i + 1], below[i]
            case = (v0 < 0) | (v1 < 0) << 1 | (v2 < 0) << 2 | (v3 < 0) << 3
            if case in (0, 15):
                continue
            e0, e1, e2, e3 = ("h", i, j), ("v", i + 1, j), ("h", i, j + 1), ("v", i, j)
            centre_inside = (v0 + v1 + v2 + v3) < 0
            if case == 5:
                pairs = [(e0, e1), (e2, e3)] if centre_inside else [(e3, e0), (e1, e2)]
            elif case == 10:
                pairs = [(e3, e0), (e1, e2)] if centre_inside else [(e0, e1), (e2, e3)]
            else:
                crossed = []
                if (v0 < 0) != (v1 < 0):
                    crossed.append(e0)
                if (v1 < 0) != (v2 < 0):
                    crossed.append(e1)
                if (v3 < 0) != (v2 < 0):
                    crossed.append(e2)
                if (v0 < 0) != (v3 < 0):
                    crossed.append(e3)
                pairs = [tuple(crossed)]
            for a, b in pairs:
                link(a, b)

    outlines = []
    visited = set()
    for start in neighbours:
        if start in visited:
            continue
        loop = [start]
        visited.add(start)
        current = start
        while True:
            following = next((n for n in neighbours[current] if n not in visited), None)
            if following is None:
                break
            visited.add(following)
            loop.append(following)
            current = following
        if len(loop) >= 3:
            outlines.append(thin_loop([crossing(edge) for edge in loop], tolerance))
    return [outline for outline in outlines if len(outline) >= 3]


def thin_loop(points, tolerance):
    """Douglas-Peucker on a closed loop."""
    first = points[0]
    far = max(range(len(points)), key=lambda k: (points[k][0] - first[0]) ** 2 + (points[k][1] - first[1]) ** 2)
    halves = [points[: far + 1], points[far:] + [first]]
    result = []
    for half in halves:
        kept = thin_chain(half, tolerance)
        result.extend(kept[:-1])
    return result


def thin_chain(points, tolerance):
    keep = [False] * len(points)
    keep[0] = keep[-1] = True
    stack = [(0, len(points) - 1)]
    while stack:
        first, last = stack.pop()
        ax, ay = points[first]
        bx, by = points[last]
        dx, dy = bx - ax, by - ay
        length = math.hypot(dx, dy) or 1e-12
        worst, worst_index = -1.0, -1
        for k in range(first + 1, last):
            px, py = points[k]
            distance = abs((px - ax) * dy - (py - ay) * dx) / length
            if distance > worst:
                worst, worst_index = distance, k
        if worst > tolerance:
            keep[worst_index] = True
            stack.append((first, worst_index))
            stack.append((worst_index, last))
    return [point for point, kept in zip(points, keep) if kept]


def number(value):
    """Numbers for the file: two decimals at most, no trailing zeros."""
    text = f"{value:.2f}".rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def outline_path(outlines):
    parts = []
    for outline in outlines:
        points = [f"{number(x)} {number(y)}" for x, y in outline]
        parts.append("M " + " L ".join(points) + " Z")
    return " ".join(parts)


def traced(field, box, step=0.4, tolerance=0.03):
    return trace_outlines(field, box, step, tolerance)


def transformed(outlines, a=1.0, b=0.0, c=0.0, d=1.0, tx=0.0, ty=0.0):
    return [[(a * x + c * y + tx, b * x + d * y + ty) for x, y in outline] for outline in outlines]


def outlines_bounds(outlines):
    xs = [x for outline in outlines for x, _ in outline]
    ys = [y for outline in outlines for _, y in outline]
    return min(xs), min(ys), max(xs), max(ys)


# ---------------------------------------------------------------------------
# Fills


def linear(from_point, to_point, *stops):
    return {"linear": {"from": [round(from_point[0], 2), round(from_point[1], 2)],
                       "to": [round(to_point[0], 2), round(to_point[1], 2)],
                       "stops": [[ratio, colour] for ratio, colour in stops]}}


def radial(centre, radius, *stops):
    return {"radial": {"center": [round(centre[0], 2), round(centre[1], 2)], "radius": round(radius, 2),
                       "stops": [[ratio, colour] for ratio, colour in stops]}}


def filled(d, fill, line=None):
    path = {"d": d, "fill": fill}
    if line:
        path["line"] = line
    return path


def shape(character_id, name, paths):
    return {"id": character_id, "type": "shape", "name": name, "paths": paths}


def rectangle_path(x0, y0, x1, y1):
    return f"M {number(x0)} {number(y0)} L {number(x1)} {number(y0)} L {number(x1)} {number(y1)} " \
           f"L {number(x0)} {number(y1)} Z"


def ellipse_path(cx, cy, rx, ry, segments=8):
    """A closed ellipse from quadratic curves (eight are within 0.03 % of the radius)."""
    step = 2.0 * math.pi / segments
    reach = 1.0 / math.cos(step / 2.0)
    parts = [f"M {number(cx + rx)} {number(cy)}"]
    for index in range(segments):
        middle = (index + 0.5) * step
        end = (index + 1) * step
        parts.append(f"Q {number(cx + rx * reach * math.cos(middle))} {number(cy + ry * reach * math.sin(middle))} "
                     f"{number(cx + rx * math.cos(end))} {number(cy + ry * math.sin(end))}")
    return " ".join(parts) + " Z"


def smooth_open_path(points, closing):
    """A smooth curve from the first point to the last, each point between acting
    as the control of a quadratic curve (soft hills); the area closes back
    through the straight `closing` points."""
    parts = [f"M {number(points[0][0])} {number(points[0][1])}"]
    for k in range(1, len(points) - 1):
        if k == len(points) - 2:
            end = points[-1]
        else:
            end = ((points[k][0] + points[k + 1][0]) / 2, (points[k][1] + points[k + 1][1]) / 2)
        parts.append(f"Q {number(points[k][0])} {number(points[k][1])} {number(end[0])} {number(end[1])}")
    for x, y in closing:
        parts.append(f"L {number(x)} {number(y)}")
    return " ".join(parts) + " Z"


# ---------------------------------------------------------------------------
# The logo's letters, drawn on a grid of design units: baseline at y 0,
# x-height 32, ascenders to 46, round strokes with round ends.

STEM = 3.75  # half the stroke width
BOWL = 16 - STEM  # radius of the round letters' centre line
LEFT = STEM  # centre line of a stem on the left of a bowl
RIGHT = 32 - STEM  # and on its right
TOP = -32 + STEM  # centre line at the x-height
FOOT = -STEM  # centre line at the baseline
ASCENDER = -46 + STEM
LETTER_SCALE = 0.84  # design units to pixels
LETTER_GAP = 5.0  # design units between the inks of two letters


def bezier_points(start, *curves, samples=10):
    """Points along a chain of cubic curves, each given as (control, control, end)."""
    points = [start]
    for c1, c2, end in curves:
        p0 = points[-1]
        for k in range(1, samples + 1):
            t = k / samples
            u = 1 - t
            points.append(tuple(u * u * u * p0[i] + 3 * u * u * t * c1[i] + 3 * u * t * t * c2[i] + t * t * t * end[i]
                                for i in range(2)))
    return points


def letter_b():
    return union(stroke_arc(16, -16, BOWL, 0, 360, STEM), stroke_segment(LEFT, ASCENDER, LEFT, -16, STEM))


def letter_r():
    return union(stroke_segment(LEFT, TOP, LEFT, FOOT, STEM), stroke_arc(16, -16, BOWL, 180, 298, STEM))


def letter_a():
    return union(stroke_arc(16, -16, BOWL, 0, 360, STEM), stroke_segment(RIGHT, TOP, RIGHT, FOOT, STEM))


def letter_s():
    top, bottom = TOP - 0.5, FOOT + 0.5
    points = bezier_points((20.6, -24.6),
                           ((19.2, -27.4), (16.0, top), (12.2, top)),
                           ((7.6, top), (4.2, -25.8), (4.2, -22.4)),
                           ((4.2, -18.2), (8.6, -17.0), (12.2, -16.0)),
                           ((16.4, -14.9), (20.4, -13.6), (20.4, -9.6)),
                           ((20.4, -5.8), (16.6, bottom), (12.0, bottom)),
                           ((8.0, bottom), (4.8, -5.2), (3.6, -7.6)))
    return stroke_polyline(points, STEM)


def letter_t():
    stem, turn = 8.5, 7.5
    return union(stroke_segment(stem, -41, stem, FOOT - turn, STEM),
                 stroke_arc(stem + turn, FOOT - turn, turn, 90, 180, STEM),
                 stroke_segment(stem + turn, FOOT, 20, FOOT, STEM), stroke_segment(STEM, TOP, 20, TOP, STEM))


def letter_o():
    return stroke_arc(16, -16, BOWL, 0, 360, STEM)


def letter_l():
    return stroke_segment(LEFT, ASCENDER, LEFT, FOOT, STEM)


def letter_u():
    return union(stroke_arc(16, -16, BOWL, 0, 180, STEM), stroke_segment(LEFT, TOP, LEFT, -16, STEM),
                 stroke_segment(RIGHT, TOP, RIGHT, FOOT, STEM))


def letter_n():
    return union(stroke_arc(16, -16, BOWL, 180, 360, STEM), stroke_segment(LEFT, TOP, LEFT, FOOT, STEM),
                 stroke_segment(RIGHT, -16, RIGHT, FOOT, STEM))


def letter_e():
    return union(stroke_arc(16, -16, BOWL, 46, 360, STEM), stroke_segment(LEFT, -16, RIGHT, -16, STEM * 0.85))


def letter_m():
    arch = (RIGHT + 12 - LEFT) / 4  # two arches side by side, a little narrower than n's
    middle = LEFT + 2 * arch
    right = middle + 2 * arch
    return union(stroke_segment(LEFT, TOP, LEFT, FOOT, STEM),
                 stroke_arc(LEFT + arch, TOP + arch, arch, 180, 360, STEM),
                 stroke_arc(middle + arch, TOP + arch, arch, 180, 360, STEM),
                 stroke_segment(middle, TOP + arch, middle, FOOT, STEM),
                 stroke_segment(right, TOP + arch, right, FOOT, STEM))


def letter_i():
    return union(stroke_segment(LEFT, TOP, LEFT, FOOT, STEM), circle(LEFT, -40.5, STEM + 0.6))


LETTER_FIELDS = {"b": letter_b, "r": letter_r, "a": letter_a, "s": letter_s, "t": letter_t, "o": letter_o,
                 "l": letter_l, "u": letter_u, "n": letter_n, "e": letter_e, "m": letter_m, "i": letter_i}
_letter_cache = {}


def letter_ink(letter):
    """The letter's outlines in design units and the left edge of its ink."""
    if letter not in _letter_cache:
        outlines = traced(LETTER_FIELDS[letter](), (-6, -50, 50, 6), step=0.4, tolerance=0.025)
        _letter_cache[letter] = (outlines, outlines_bounds(outlines)[0], outlines_bounds(outlines)[2])
    return _letter_cache[letter]


def word_offsets(word, gap=LETTER_GAP):
    """How far each letter's own drawing moves along x (design units) so that the
    inks sit `gap` apart with the word starting at 0, and the word's width."""
    offsets = []
    x = 0.0
    for letter in word:
        _, left, right = letter_ink(letter)
        offsets.append(x - left)
        x += right - left + gap
    return offsets, x - gap


def word_layout(word, scale, gap=LETTER_GAP):
    """Outlines in pixels of each letter with the baseline at y 0 and the word
    centred on x 0."""
    offsets, width = word_offsets(word, gap)
    return [transformed(letter_ink(letter)[0], a=scale, d=scale, tx=(offset - width / 2) * scale)
            for letter, offset in zip(word, offsets)]


def word_rim(word, scale, margin, gap=LETTER_GAP):
    """The outline of the whole word grown by `margin` pixels, centred as in word_layout."""
    offsets, width = word_offsets(word, gap)
    fields = []
    for letter, offset in zip(word, offsets):
        field = LETTER_FIELDS[letter]()
        fields.append(lambda x, y, field=field, offset=offset: field(x - offset, y))
    grown_word = grown(union(*fields), margin / scale)
    pad = margin / scale + 2
    outlines = traced(grown_word, (-pad, -46 - pad, width + pad, pad), step=0.5, tolerance=0.03)
    return transformed(outlines, a=scale, d=scale, tx=-width / 2 * scale)


LOGO_WORD = "brastolune"
LETTER_TOP = -46 * LETTER_SCALE


def logo_letters():
    """For each letter of the logo: (character, its home on the stage). A letter's
    registration point is the middle of its ink, so that it spins about itself."""
    pieces = []
    for index, outlines in enumerate(word_layout(LOGO_WORD, LETTER_SCALE)):
        x0, y0, x1, y1 = outlines_bounds(outlines)
        cx, cy = (x0 + x1) / 2, (LETTER_TOP + 0.0) / 2
        local = transformed(outlines, tx=-cx, ty=-cy)
        top, bottom = LETTER_TOP - cy, -cy
        fill = linear((0, top), (0, bottom), (0, "#4A67D6"), (0.55, "#2E3F9E"), (1, "#22286E"))
        paths = [filled(outline_path(local), fill)]
        character = shape(LETTER_IDS[index], f"logo_letter_{LOGO_WORD[index]}", paths)
        pieces.append((character, (WORD_CENTRE_X + cx, WORD_BASELINE + cy)))
    return pieces


# ---------------------------------------------------------------------------
# The four arrows: drawn about the hub they turn around, so that one matrix
# moves, spins or grows the whole cross.

ARROW_TIP = 50.0


def arrow_up_field():
    head = grown(polygon([(0, -ARROW_TIP + 3.2), (14.5, -32.5), (-14.5, -32.5)]), 2.6)
    shaft = rounded_box(0, -24, 6.2, 11.5, 3.5)
    return union(head, shaft)


def arrow_pieces():
    """The four arrow characters, pointing up, right, down and left. Each has a
    sheen on the side that faces the top left of the stage."""
    base = traced(arrow_up_field(), (-20, -54, 20, -10), step=0.3, tolerance=0.02)
    turns = [(1, 0, 0, 1), (0, 1, -1, 0), (-1, 0, 0, -1), (0, -1, 1, 0)]  # a, b, c, d of 0, 90, 180, 270 degrees
    names = ["up", "right", "down", "left"]
    pieces = []
    for character_id, (a, b, c, d), name in zip(ARROW_IDS, turns, names):
        inset = grown(arrow_up_field(), -3.0)
        # the inset arrow turned into place: look up a point by turning it back
        turned_inset = lambda x, y, inset=inset, a=a, b=b, c=c, d=d: inset(a * x + b * y, c * x + d * y)
        lit_side = half_plane(1, 0, -0.8) if b == 0 else half_plane(0, 1, -0.8)
        sheen = traced(intersect(turned_inset, lit_side), (-54, -54, 54, 54), step=0.3, tolerance=0.02)
        tip = (c * -ARROW_TIP, d * -ARROW_TIP)
        root = (c * -12.0, d * -12.0)
        body = filled(outline_path(transformed(base, a, b, c, d)),
                      linear(root, tip, (0, "#23873D"), (0.55, "#4DB848"), (1, "#9BE36A")),
                      {"width": 1, "color": "#1D6B31"})
        light = filled(outline_path(sheen), linear(root, tip, (0, "#FFFFFF00"), (1, "#FFFFFF66")))
        pieces.append(shape(character_id, f"logo_arrow_{name}", [body, light]))
    return pieces


def glow_piece():
    """A soft light behind the arrows' hub, with a small bead where they meet."""
    bead = traced(circle(0, 0, 7.5), (-9, -9, 9, 9), step=0.3, tolerance=0.02)
    return shape(GLOW, "logo_glow", [
        filled(ellipse_path(0, 0, 72, 72), radial((0, 0), 72, (0, "#FFFFFFF0"), (0.45, "#FFF7CFA0"),
                                                  (1, "#FFF7CF00"))),
        filled(outline_path(bead), radial((-2, -2), 9, (0, "#B5F07F"), (1, "#2E9A45")),
               {"width": 1, "color": "#1D6B31"}),
    ])


# ---------------------------------------------------------------------------
# The loader's cog: 64 x 64, turned about its centre.


def cog_field(teeth=10, root=24.0, hole=8.0):
    pitch = 2.0 * math.pi / teeth
    tooth = rounded_box(0, -(root + 3.4), 4.6, 4.6, 2.0)

    def field(x, y):
        angle = math.atan2(x, -y)
        turn = round(angle / pitch) * pitch
        cos_t, sin_t = math.cos(turn), math.sin(turn)
        # the point turned back by `turn`, into the frame of the tooth at the top
        return tooth(x * cos_t + y * sin_t, -x * sin_t + y * cos_t)

    return subtract(union(circle(0, 0, root + 0.5), field), circle(0, 0, hole))


def cog_pieces():
    outer = traced(cog_field(), (-33, -33, 33, 33), step=0.3, tolerance=0.02)
    groove = traced(subtract(circle(0, 0, 17.5), circle(0, 0, 14.0)), (-19, -19, 19, 19), step=0.3, tolerance=0.02)
    gear = shape(COG_SHAPE, "loader_cog", [
        filled(outline_path(outer), linear((-24, -24), (24, 24), (0, "#B9C4CF"), (1, "#5D6B7A")),
               {"width": 1, "color": "#46515E"}),
        filled(outline_path(groove), linear((-16, -16), (16, 16), (0, "#5D6B7A"), (1, "#A9B5C1"))),
    ])
    frames = [{"frame": 1, "tags": [{"place": COG_SHAPE, "depth": 1}]}]
    for frame in range(2, 26):
        frames.append({"frame": frame, "tags": [{"modify": 1, "matrix": turned_scaled_matrix(0, 0, 15 * (frame - 1))}]})
    clip = {"id": LOADER_CLIP, "type": "clip", "name": "loader_graphic", "frameCount": 25, "frames": frames}
    return [gear, clip]


# ---------------------------------------------------------------------------
# Matrices


def twips(value):
    """Positions are kept in twentieths of a pixel."""
    return round(value * 20) / 20


def turned_scaled_matrix(x, y, degrees=0.0, scale_x=1.0, scale_y=None):
    scale_y = scale_x if scale_y is None else scale_y
    angle = math.radians(degrees)
    cos_a, sin_a = math.cos(angle), math.sin(angle)
    values = [scale_x * cos_a, scale_x * sin_a, -scale_y * sin_a, scale_y * cos_a]
    return [round(v, 6) + 0.0 for v in values] + [twips(x), twips(y)]


def placement(matrix):
    """The shortest way to write a matrix in a tag."""
    if matrix[:4] == [1, 0, 0, 1]:
        return {"at": matrix[4:]}
    return {"matrix": matrix}


# ---------------------------------------------------------------------------
# Easing


def clamp01(t):
    return 0.0 if t < 0.0 else 1.0 if t > 1.0 else t


def ease_out_back(t, overshoot=1.70158):
    t = clamp01(t) - 1.0
    return 1.0 + (overshoot + 1.0) * t * t * t + overshoot * t * t


def ease_out_cubic(t):
    t = 1.0 - clamp01(t)
    return 1.0 - t * t * t


def ease_in_out_cubic(t):
    t = clamp01(t)
    return 4 * t * t * t if t < 0.5 else 1 - (-2 * t + 2) ** 3 / 2


def mix(a, b, t):
    return a + (b - a) * t


# ---------------------------------------------------------------------------
# Helpers for the full-stage pictures, drawn in stage coordinates and moved
# so that their registration point is the stage's centre.


def polygon_path(points):
    return "M " + " L ".join(f"{number(x)} {number(y)}" for x, y in points) + " Z"


def moved_path(d, dx, dy):
    """A path's text with every point moved by (dx, dy)."""
    items = d.split()
    result = []
    expect_x = True
    for item in items:
        if item in ("M", "L", "Q", "Z"):
            result.append(item)
            expect_x = True
            continue
        value = float(item)
        result.append(number(value + (dx if expect_x else dy)))
        expect_x = not expect_x
    return " ".join(result)


def moved_fill(fill, dx, dy):
    if isinstance(fill, str):
        return fill
    kind, gradient = next(iter(fill.items()))
    gradient = dict(gradient)
    for key in ("from", "to", "center"):
        if key in gradient:
            gradient[key] = [round(gradient[key][0] + dx, 2), round(gradient[key][1] + dy, 2)]
    return {kind: gradient}


def centred_picture(character_id, name, stage_paths, centre):
    """A shape drawn in stage coordinates, moved so that `centre` becomes its origin."""
    dx, dy = -centre[0], -centre[1]
    paths = []
    for path in stage_paths:
        moved = {"d": moved_path(path["d"], dx, dy)}
        if "fill" in path:
            moved["fill"] = moved_fill(path["fill"], dx, dy)
        if "line" in path:
            moved["line"] = path["line"]
        paths.append(moved)
    return shape(character_id, name, paths)


STAGE_BOX = (-1, -1, STAGE_WIDTH + 1, STAGE_HEIGHT + 1)


def sunburst(centre, rays, radius, fill):
    """Every other wedge of a burst around `centre`, cut to the stage."""
    contours = []
    for index in range(0, rays, 2):
        a0 = 2 * math.pi * index / rays
        a1 = 2 * math.pi * (index + 1) / rays
        wedge = [centre, (centre[0] + radius * math.cos(a0), centre[1] + radius * math.sin(a0)),
                 (centre[0] + radius * math.cos(a1), centre[1] + radius * math.sin(a1))]
        cut = clip_to_box(wedge, *STAGE_BOX)
        if len(cut) >= 3:
            contours.append(polygon_path(cut))
    return filled(" ".join(contours), fill)


def cloud_field(cx, cy, size):
    puffs = [(-0.9, 0.15, 0.42), (-0.45, -0.2, 0.55), (0.15, -0.38, 0.62), (0.7, -0.05, 0.48), (1.05, 0.2, 0.32)]
    body = union(*[circle(cx + dx * size, cy + dy * size, r * size) for dx, dy, r in puffs])
    return intersect(body, half_plane(0, 1, cy + 0.45 * size))


def cloud_path(cx, cy, size, fill):
    box = (cx - 1.5 * size, cy - 1.1 * size, cx + 1.5 * size, cy + 0.6 * size)
    outlines = traced(cloud_field(cx, cy, size), box, step=0.5, tolerance=0.05)
    return filled(outline_path(outlines), fill)


# ---------------------------------------------------------------------------
# The intro's background: a soft sky with a burst of light behind the logo and
# gentle hills at the foot of the stage.

INTRO_BACKDROP_CENTRE = (160.0, 239.95)


def intro_backdrop():
    hub = ARROW_HUB
    paths = [
        filled(polygon_path([(-1, -1), (321, -1), (321, 481), (-1, 481)]),
               radial(hub, 430, (0, "#FFFFFF"), (0.3, "#F3FAFE"), (0.75, "#CBE7F7"), (1, "#A9D6F0"))),
        sunburst(hub, 24, 620, radial(hub, 360, (0, "#FFFFFFB0"), (0.5, "#FFFFFF40"), (1, "#FFFFFF00"))),
        cloud_path(52, 318, 26, "#FFFFFFC8"),
        cloud_path(262, 336, 20, "#FFFFFFB0"),
        filled(smooth_open_path([(-1, 404), (60, 386), (150, 392), (230, 410), (290, 388), (321, 392)],
                                [(321, 481), (-1, 481)]),
               linear((0, 386), (0, 480), (0, "#D3EFBE"), (1, "#B4E08F"))),
        filled(smooth_open_path([(-1, 436), (70, 446), (170, 420), (260, 428), (321, 446)],
                                [(321, 481), (-1, 481)]),
               linear((0, 420), (0, 480), (0, "#A6DB7E"), (1, "#7FC95A"))),
    ]
    return centred_picture(INTRO_BACKDROP, "intro_background", paths, INTRO_BACKDROP_CENTRE)


# ---------------------------------------------------------------------------
# The title screen's backdrop: sky, sun and clouds with the game's name, green
# hills with a road winding down to a racing road along the foot of the stage,
# and a red car on it. A light panel (x 8 to 201.8, y 180 to 276.8) holds the
# instructions, a chequered flag flies beside it; the play button stands on
# plain grass; the credits, in white, sit on the dark asphalt left of the car.

TITLE_BACKDROP_CENTRE = (160.0, 240.0)
TITLE_NAME = "tambelorina"
TITLE_NAME_BASELINE = 92.0
TITLE_NAME_SCALE = 0.78
PANEL = (8.0, 180.0, 201.8, 276.8)  # as far from the instructions' ink on each side
ROAD_TOP = 404.0


def rounded_rectangle_path(x0, y0, x1, y1, radius):
    r = radius
    return (f"M {number(x0 + r)} {number(y0)} L {number(x1 - r)} {number(y0)} Q {number(x1)} {number(y0)} "
            f"{number(x1)} {number(y0 + r)} L {number(x1)} {number(y1 - r)} Q {number(x1)} {number(y1)} "
            f"{number(x1 - r)} {number(y1)} L {number(x0 + r)} {number(y1)} Q {number(x0)} {number(y1)} "
            f"{number(x0)} {number(y1 - r)} L {number(x0)} {number(y0 + r)} Q {number(x0)} {number(y0)} "
            f"{number(x0 + r)} {number(y0)} Z")


def title_name_paths():
    cx, baseline, scale = STAGE_WIDTH / 2, TITLE_NAME_BASELINE, TITLE_NAME_SCALE
    rim = word_rim(TITLE_NAME, scale, 3.2)
    letters = [outline for outlines in word_layout(TITLE_NAME, scale) for outline in outlines]
    top = baseline - 46 * scale
    return [
        filled(outline_path(transformed(rim, tx=cx, ty=baseline + 3.0)), "#00000030"),
        filled(outline_path(transformed(rim, tx=cx, ty=baseline)),
               linear((0, top), (0, baseline), (0, "#C8453A"), (1, "#8E2624"))),
        filled(outline_path(transformed(letters, tx=cx, ty=baseline)),
               linear((0, top), (0, baseline), (0, "#FFFFFF"), (1, "#FFEBB0"))),
    ]


def sun_paths(cx, cy):
    rays = []
    for index in range(12):
        angle = 2 * math.pi * (index + 0.5) / 12
        side = angle + math.pi / 2
        inner, outer, half = 30.0, 46.0, 3.2
        base = (cx + inner * math.cos(angle), cy + inner * math.sin(angle))
        rays.append(polygon_path([(base[0] + half * math.cos(side), base[1] + half * math.sin(side)),
                                  (cx + outer * math.cos(angle), cy + outer * math.sin(angle)),
                                  (base[0] - half * math.cos(side), base[1] - half * math.sin(side))]))
    return [
        filled(ellipse_path(cx, cy, 64, 64), radial((cx, cy), 64, (0, "#FFF6B0C0"), (1, "#FFF6B000"))),
        filled(" ".join(rays), "#FFD54A"),
        filled(ellipse_path(cx, cy, 25, 25), radial((cx - 6, cy - 6), 30, (0, "#FFF3A0"), (1, "#FFC22E")),
               {"width": 1.5, "color": "#F5A623"}),
    ]


def winding_road(centre_points, near_width, far_width):
    """A road drawn in perspective: a band along a smooth centre line, narrow at
    the first point (far away) and wide at the last."""
    samples = []
    count = len(centre_points)
    for index in range(count * 8):
        t = index / (count * 8 - 1)
        position = t * (count - 1)
        k = min(int(position), count - 2)
        local = position - k
        p0, p1 = centre_points[k], centre_points[k + 1]
        # a gentle Catmull-Rom through the centre points
        pm = centre_points[k - 1] if k > 0 else p0
        p2 = centre_points[k + 2] if k + 2 < count else p1
        point = tuple(0.5 * ((2 * p0[i]) + (-pm[i] + p1[i]) * local + (2 * pm[i] - 5 * p0[i] + 4 * p1[i] - p2[i])
                             * local ** 2 + (-pm[i] + 3 * p0[i] - 3 * p1[i] + p2[i]) * local ** 3) for i in range(2))
        samples.append((point, mix(far_width, near_width, t ** 1.6)))
    left, right, dashes = [], [], []
    for index, ((x, y), width) in enumerate(samples):
        (ax, ay), _ = samples[max(index - 1, 0)]
        (bx, by), _ = samples[min(index + 1, len(samples) - 1)]
        length = math.hypot(bx - ax, by - ay) or 1.0
        nx, ny = -(by - ay) / length, (bx - ax) / length
        left.append((x + nx * width / 2, y + ny * width / 2))
        right.append((x - nx * width / 2, y - ny * width / 2))
    for index in range(2, len(samples) - 3, 5):
        (x0, y0), w0 = samples[index]
        (x1, y1), w1 = samples[index + 2]
        length = math.hypot(x1 - x0, y1 - y0) or 1.0
        nx, ny = -(y1 - y0) / length, (x1 - x0) / length
        h0, h1 = w0 * 0.035, w1 * 0.035
        dashes.append(polygon_path([(x0 + nx * h0, y0 + ny * h0), (x1 + nx * h1, y1 + ny * h1),
                                    (x1 - nx * h1, y1 - ny * h1), (x0 - nx * h0, y0 - ny * h0)]))
    return [
        filled(polygon_path(left + right[::-1]), linear((0, centre_points[0][1]), (0, centre_points[-1][1]),
                                                         (0, "#8A8F98"), (1, "#5B616B"))),
        filled(" ".join(dashes), "#FFE27A"),
    ]


def car_paths(cx, cy):
    """A small red racing car seen from the side, facing right; (cx, cy) is the
    middle of its body."""
    wheels = [(-27.0, 9.0), (28.0, 9.0)]
    body = union(rounded_box(0, 0, 47, 10, 8), grown(polygon([(-24, -9), (-13, -24), (12, -24), (27, -9)]), 3.5))
    body = subtract(body, union(*[circle(x, y, 13.0) for x, y in wheels]))
    front_window = grown(polygon([(3, -21.5), (11.5, -21.5), (22, -11), (3, -11)]), 1.2)
    rear_window = grown(polygon([(-19.5, -11), (-11, -21.5), (-1.5, -21.5), (-1.5, -11)]), 1.2)
    stripe = subtract(rounded_box(0, -1, 44, 1.8, 1.8), union(*[circle(x, y, 14.5) for x, y in wheels]))

    def at(field, box):
        return transformed(traced(field, box, step=0.3, tolerance=0.03), tx=cx, ty=cy)

    paths = [
        filled(ellipse_path(cx, cy + 19.5, 50, 4.5), "#00000040"),
        filled(outline_path(at(body, (-50, -30, 50, 12))),
               linear((cx, cy - 28), (cx, cy + 10), (0, "#FF7A66"), (0.5, "#E8402F"), (1, "#B22A21")),
               {"width": 1.2, "color": "#7E1C15"}),
        filled(outline_path(at(union(front_window, rear_window), (-24, -25, 26, -8))),
               linear((cx, cy - 22), (cx, cy - 10), (0, "#E6F7FF"), (1, "#8FD3F5"))),
        filled(outline_path(at(stripe, (-47, -4, 47, 2))), "#FFFFFFD0"),
        filled(ellipse_path(cx + 45, cy - 3, 2.6, 3.6), "#FFE066"),
        filled(ellipse_path(cx - 45.5, cy - 4, 2.0, 3.0), "#FF9A3C"),
    ]
    for x, y in wheels:
        paths.append(filled(ellipse_path(cx + x, cy + y, 10.5, 10.5), "#2A2D33"))
        paths.append(filled(ellipse_path(cx + x, cy + y, 5.0, 5.0),
                            radial((cx + x - 1.5, cy + y - 1.5), 6, (0, "#FFFFFF"), (1, "#AEB6C0"))))
    streaks = []
    for dy, length, start in ((-17, 18, 60), (-5, 26, 56), (7, 14, 58)):
        streaks.append(outline_path(traced(stroke_segment(cx - start - length, cy + dy, cx - start, cy + dy, 1.6),
                                           (cx - start - length - 3, cy + dy - 3, cx - start + 3, cy + dy + 3),
                                           step=0.3, tolerance=0.03)))
    paths.append(filled(" ".join(streaks), "#FFFFFFB0"))
    return paths


def chequered_flag_paths(pole_x, top, bottom):
    """A flag on a pole, waving to the right; squares of 6 x 6 bent along a wave."""
    columns, rows, size = 7, 4, 6.0

    def bent(u, v):
        x = pole_x + 2 + u * size
        return x, top + 2 + v * size + 2.6 * math.sin(u / columns * 1.8 * math.pi) * (u / columns)

    squares = []
    for u in range(columns):
        for v in range(rows):
            if (u + v) % 2 == 0:
                squares.append(polygon_path([bent(u, v), bent(u + 1, v), bent(u + 1, v + 1), bent(u, v + 1)]))
    outline = [bent(u, 0) for u in range(columns + 1)] + [bent(u, rows) for u in range(columns, -1, -1)]
    pole = traced(stroke_segment(pole_x, top, pole_x, bottom, 1.6), (pole_x - 4, top - 4, pole_x + 4, bottom + 4),
                  step=0.3, tolerance=0.03)
    return [
        filled(ellipse_path(pole_x + 1, bottom, 7, 2), "#00000030"),
        filled(outline_path(pole), linear((pole_x - 2, 0), (pole_x + 2, 0), (0, "#F2F4F7"), (1, "#8D96A3"))),
        filled(ellipse_path(pole_x, top - 1, 2.6, 2.6), "#FFD54A", {"width": 1, "color": "#C9961E"}),
        filled(polygon_path(outline), "#FFFFFF", {"width": 1, "color": "#2A2D33"}),
        filled(" ".join(squares), "#2A2D33"),
    ]


def title_backdrop():
    kerb_blocks = " ".join(rectangle_path(x, ROAD_TOP - 8, x + 16, ROAD_TOP) for x in range(0, 320, 32))
    paths = [
        filled(rectangle_path(-1, -1, 321, 340), linear((0, 0), (0, 250), (0, "#5BB8EA"), (1, "#D4F0FD"))),
        *sun_paths(300, 14),
        cloud_path(58, 136, 21, "#FFFFFFF0"),
        cloud_path(262, 142, 16, "#FFFFFFE0"),
        cloud_path(166, 26, 12, "#FFFFFFD0"),
        *title_name_paths(),
        filled(smooth_open_path([(-1, 178), (70, 160), (150, 176), (230, 158), (321, 172)], [(321, 481), (-1, 481)]),
               "#A8DD7F"),
        filled(smooth_open_path([(-1, 300), (90, 288), (190, 306), (260, 292), (321, 298)], [(321, 481), (-1, 481)]),
               linear((0, 288), (0, 400), (0, "#8ED267"), (1, "#6FC24E"))),
        *winding_road([(236, 300), (229, 318), (243, 342), (274, 366), (290, 398)], 84, 5),
        filled(rectangle_path(-1, ROAD_TOP - 8, 321, ROAD_TOP), "#FFFFFF"),
        filled(kerb_blocks, "#E8463A"),
        filled(rectangle_path(-1, ROAD_TOP, 321, 481), linear((0, ROAD_TOP), (0, 480), (0, "#5E646E"),
                                                               (1, "#454A52"))),
        filled(" ".join(rectangle_path(x, 472, x + 22, 475) for x in range(6, 320, 44)), "#FFFFFF90"),
        *car_paths(264, 440),
        *chequered_flag_paths(272, 200, 298),
        filled(rounded_rectangle_path(PANEL[0] + 2, PANEL[1] + 4, PANEL[2] + 2, PANEL[3] + 4, 14), "#00000022"),
        filled(rounded_rectangle_path(*PANEL, 14), linear((0, PANEL[1]), (0, PANEL[3]), (0, "#FFFFFFF2"),
                                                          (1, "#FFF8E8EE")),
               {"width": 2, "color": "#FFFFFF"}),
    ]
    return centred_picture(TITLE_BACKDROP, "title_background", paths, TITLE_BACKDROP_CENTRE)


# ---------------------------------------------------------------------------
# The slogan clip: the words fade in, then a light bar sweeps across them
# every two seconds (its script sends it from frame 125 back to 76).

SHINE_BAR_HEIGHT_SCALE = 1.8  # the 17.5 px bar, stretched to cover the words' full height
SHINE_Y = -0.5


# The stand-in face is wider than the slogan's own; closed up by this much a
# glyph, the words end where the shine's last step reaches (x 92 in the clip).
SLOGAN_TRACKING = -1.0


def slogan_text(character_id, name, colour_text):
    metrics = fonts.FontSet().metrics[SLOGAN_FONT]
    width = metrics.width(SLOGAN_WORDS, 25) + SLOGAN_TRACKING * (len(SLOGAN_WORDS) - 1)
    return {"id": character_id, "type": "text", "name": name, "bounds": [0, 0, round(width + 2, 2), 31],
            "runs": fonts.spaced_runs(metrics, SLOGAN_FONT, 25, colour_text, 0, 23, SLOGAN_WORDS, SLOGAN_TRACKING)}


def one_frame_clip(character_id, name, text_id):
    return {"id": character_id, "type": "clip", "name": name, "frameCount": 1,
            "frames": [{"frame": 1, "tags": [{"place": text_id, "depth": 1, "at": list(SLOGAN_ORIGIN)}]}]}


def shine_matrix(step):
    """The bar on the shine's step 0 (clip frame 100) to 24 (frame 124): it moves
    right in whole twips, 152 or 153 a frame, while it widens and straightens."""
    start, end = -96.75, 86.6
    x = (round(start * 20) + (round((end - start) * 20) * step) // 24) / 20
    a = mix(0.481812, 0.979279, step / 24)
    c = mix(-0.759186, -0.026886, step / 24)
    return [round(a, 6), 0, round(c, 6), SHINE_BAR_HEIGHT_SCALE, x, SHINE_Y]


def slogan_clip():
    frames = [{"frame": 1, "tags": [{"place": SLOGAN_TEXT, "depth": 1, "at": list(SLOGAN_ORIGIN), "alpha": 0}]}]
    for frame in range(2, 75):
        frames.append({"frame": frame, "tags": [{"modify": 1, "alpha": round(253 * (frame - 1) / 73) / 256}]})
    frames.append({"frame": 75, "tags": [{"place": SLOGAN_TEXT_CLIP, "depth": 1}]})
    frames.append({"frame": 100, "tags": [{"place": SHINE_MASK, "depth": 3, "matrix": shine_matrix(0), "clipDepth": 5},
                                          {"place": SHINE_TEXT_CLIP, "depth": 5}]})
    for frame in range(101, 125):
        frames.append({"frame": frame, "tags": [{"modify": 3, "matrix": shine_matrix(frame - 100)}]})
    frames.append({"frame": 125, "tags": [
        {"place": SLOGAN_TEXT, "depth": 1, "at": list(SLOGAN_ORIGIN)},
        {"modify": 3, "matrix": [1, 0, 0, SHINE_BAR_HEIGHT_SCALE, 94.25, SHINE_Y]},
    ]})
    return {"id": SLOGAN_CLIP, "type": "clip", "name": "slogan", "frameCount": 125, "frames": frames}


def slogan_pieces():
    return [
        slogan_text(SLOGAN_TEXT, "slogan_text", "#A13258"),
        one_frame_clip(SLOGAN_TEXT_CLIP, "slogan_text_clip", SLOGAN_TEXT),
        shape(SHINE_MASK, "shine_mask", [filled(rectangle_path(-5.5, -8.75, 5.5, 8.75), "#FFFFFF")]),
        slogan_text(SHINE_TEXT, "shine_text", "#CCCCCC"),
        one_frame_clip(SHINE_TEXT_CLIP, "shine_text_clip", SHINE_TEXT),
        slogan_clip(),
    ]


# ---------------------------------------------------------------------------
# The white bars that frame the stage: one 100 x 100 square, stretched.

BAR_MATRICES = [
    [1, 0, 0, 6.8, -100, -100],  # left
    [1, 0, 0, 6.8, 320, -100],  # right
    [5.2, 0, 0, 1, -100, -100],  # top
    [5.2, 0, 0, 1, -100, 480],  # bottom
]


def white_bar():
    return shape(WHITE_BAR, "white_bar", [filled(rectangle_path(0, 0, 100, 100), "#FFFFFF")])


# ---------------------------------------------------------------------------
# The characters


def characters():
    pieces = cog_pieces()
    pieces += [character for character, _ in logo_letters()]
    pieces += arrow_pieces()
    pieces.append(glow_piece())
    pieces += slogan_pieces()
    pieces.append(white_bar())
    pieces.append(title_backdrop())
    pieces.append(intro_backdrop())
    return sorted(pieces, key=lambda character: character["id"])


# ---------------------------------------------------------------------------
# The main timeline, frames 1 to 300

LOADER_POSITION = (282.95, 440.95)
SLOGAN_POSITION = (160, 264.7)
INTRO_SOUND_1, INTRO_SOUND_1_FRAME = 39, 6
INTRO_SOUND_2, INTRO_SOUND_2_FRAME = 42, 77

# The letters land one after another on the first jingle's notes, then hop in
# a wave; the arrows fly in on the second jingle's beats (one every 12 frames),
# spin once and grow.
LETTER_FIRST_START, LETTER_SPACING, LETTER_FLIGHT = 2, 3, 14
HOP_START, HOP_SPACING, HOP_LENGTH, HOP_HEIGHT = 44, 2, 10, 9.0
ARROW_FIRST_START, ARROW_SPACING, ARROW_FLIGHT = 77, 6, 12
ARROW_OFFSETS = [(0, -230), (240, 0), (0, 420), (-240, 0)]
GLOW_START, GLOW_LENGTH = 101, 12
SPIN_START, SPIN_END = 113, 125
GROW_START, GROW_END = 125, 137
SLOGAN_FRAME = 138
BARS_FRAME = 269
TITLE_FRAME = 270
FADE_FIRST, FADE_LAST = 271, 299
LAST_FRAME = 300


def letter_matrix(index, home, frame):
    x, y = home
    start = LETTER_FIRST_START + LETTER_SPACING * index
    t = (frame - start) / LETTER_FLIGHT
    from_above = index % 2 == 0
    start_x = x + (index - 4.5) * 16
    start_y = -50.0 if from_above else STAGE_HEIGHT + 50.0
    px = mix(start_x, x, ease_out_cubic(t))
    py = mix(start_y, y, ease_out_back(t, 1.3))
    degrees = mix(150.0 if from_above else -150.0, 0.0, ease_out_cubic(t))
    scale = mix(0.5, 1.0, ease_out_back(t, 2.0))
    hop = (frame - HOP_START - HOP_SPACING * index) / HOP_LENGTH
    scale_y = scale
    if 0 < hop < 1:
        lift = math.sin(math.pi * hop)
        py -= HOP_HEIGHT * lift
        scale_y *= 1.0 + 0.08 * lift
    return turned_scaled_matrix(px, py, degrees, scale, scale_y)


def arrow_matrix(index, frame):
    start = ARROW_FIRST_START + ARROW_SPACING * index
    travel = 1.0 - ease_out_back((frame - start) / ARROW_FLIGHT, 1.2)
    dx, dy = ARROW_OFFSETS[index]
    degrees = 360.0 * ease_in_out_cubic((frame - SPIN_START) / (SPIN_END - SPIN_START)) % 360.0
    return turned_scaled_matrix(ARROW_HUB[0] + dx * travel, ARROW_HUB[1] + dy * travel, degrees, grow_scale(frame))


def grow_scale(frame):
    return mix(1.0, ARROW_FINAL_SCALE, ease_out_back((frame - GROW_START) / (GROW_END - GROW_START), 2.2))


def glow_state(frame):
    t = (frame - GLOW_START) / GLOW_LENGTH
    scale = mix(0.2, 1.0, ease_out_back(t, 1.6)) * grow_scale(frame)
    return turned_scaled_matrix(*ARROW_HUB, 0.0, scale), round(ease_out_cubic(t) * 256) / 256


def main_frames():
    frames = {}

    def add(frame, tag):
        frames.setdefault(frame, []).append(tag)

    add(1, {"place": LOADER_CLIP, "depth": BACKGROUND_DEPTH, "at": list(LOADER_POSITION)})
    add(2, {"place": INTRO_BACKDROP, "depth": BACKGROUND_DEPTH, "at": list(INTRO_BACKDROP_CENTRE)})
    add(INTRO_SOUND_1_FRAME, {"sound": INTRO_SOUND_1})
    add(INTRO_SOUND_2_FRAME, {"sound": INTRO_SOUND_2})

    # Each animated piece: its depth, character and state (matrix, alpha) on a frame.
    animated = [(GLOW_DEPTH, GLOW, glow_state)]
    for index, depth in enumerate(ARROW_DEPTHS):
        animated.append((depth, ARROW_IDS[index], lambda frame, index=index: (arrow_matrix(index, frame), 1.0)))
    for index, (character, home) in enumerate(logo_letters()):
        animated.append((LETTER_DEPTHS[index], character["id"],
                         lambda frame, index=index, home=home: (letter_matrix(index, home, frame), 1.0)))

    for depth, character_id, state in animated:
        matrix, alpha = state(2)
        tag = {"place": character_id, "depth": depth, **placement(matrix)}
        if alpha != 1.0:
            tag["alpha"] = alpha
        add(2, tag)
        for frame in range(3, SLOGAN_FRAME):
            new_matrix, new_alpha = state(frame)
            change = {"modify": depth}
            if new_matrix != matrix:
                change.update(placement(new_matrix))
            if new_alpha != alpha:
                change["alpha"] = new_alpha
            if len(change) > 1:
                add(frame, change)
            matrix, alpha = new_matrix, new_alpha

    add(SLOGAN_FRAME, {"place": SLOGAN_CLIP, "depth": SLOGAN_DEPTH, "at": list(SLOGAN_POSITION)})
    for index, depth in enumerate(ARROW_DEPTHS):
        add(SLOGAN_FRAME, {"place": ARROW_IDS[index], "depth": depth,
                           "matrix": turned_scaled_matrix(*ARROW_HUB, 0.0, ARROW_FINAL_SCALE)})

    for depth, matrix in zip(WHITE_BAR_DEPTHS, BAR_MATRICES):
        add(BARS_FRAME, {"place": WHITE_BAR, "depth": depth, "matrix": matrix})

    add(TITLE_FRAME, {"place": TITLE_BACKDROP, "depth": TITLE_BACKDROP_DEPTH, "at": list(TITLE_BACKDROP_CENTRE),
                      "alpha": 8 / 256})
    steps = FADE_LAST - FADE_FIRST
    for frame in range(FADE_FIRST, FADE_LAST + 1):
        k = frame - FADE_FIRST
        fading = (247 - round((247 - 9) * k / steps)) / 256
        for depth in INTRO_DEPTHS:
            add(frame, {"modify": depth, "alpha": fading})
        add(frame, {"modify": TITLE_BACKDROP_DEPTH, "alpha": (16 + round((248 - 16) * k / steps)) / 256})
    for depth in INTRO_DEPTHS:
        add(LAST_FRAME, {"modify": depth, "alpha": 0})
    add(LAST_FRAME, {"modify": TITLE_BACKDROP_DEPTH, "alpha": 1})
    return dict(sorted(frames.items()))
