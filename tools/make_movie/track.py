"""The circuit of the game screen, in stage pixels: the wall frame and the wall
pieces, the grass with the lane it leaves free, the finish line's strips, the
checkpoint strip and the line a lap follows.

Everything here is written in stage coordinates; make_movie.py moves each area
into its clip's own coordinates with the clip's placement. The lane's edges are
polygons with rounded corners; the points where the lane's width is fixed are
sharp vertices of their own, so the edges pass exactly through them.
"""

import math

from shapes import filleted, octagon, polygon

# Where the clips that hold the areas are placed on the main timeline.
WALLS_AT = (-16.0, -10.0)
GRASS_AT = (-56.0, 161.9)
FINISH_MATRIX = (0.974365, 0.241974, -0.162033, 0.652512, 281.75, 257.35)
CONTROL1_MATRIX = (-1.042725, -1.042831, 0.706512, -0.706436, 129.95, 127.0)
CONTROL2_MATRIX = (-1.101715, -0.000397, 0.000366, -0.999115, 113.35, 388.0)

CAR_START = (260.95, 295.55)

# ---------------------------------------------------------------------------
# Walls


def wall_frame():
    """The black frame around the opening that the car may use: outer box and
    the opening as a hole (top edge a sagging quadratic)."""
    outer = polygon([(-16.0, -10.0), (342.95, -10.0), (342.95, 503.8), (-16.0, 503.8)])
    opening = [("M", (6.0, 9.0)), ("Q", (164.2, 15.3), (311.85, 9.0)), ("L", (311.85, 232.0)),
               ("L", (292.9, 232.0)), ("L", (292.9, 467.8)), ("L", (6.0, 467.8))]
    return [outer, opening]


def chipped(x0, y0, x1, y1):
    return octagon(x0, y0, x1, y1, 2.0)


# Seven clusters of small wall pieces at the feet of the cones and trees that
# stand beside the lane; each tuple is one piece's box.
WALL_CLUSTERS = [
    # 1: the cone at the bottom-left turn
    [(79.0, 367.2, 89.0, 377.2), (68.0, 377.7, 78.0, 387.7), (79.0, 377.7, 89.0, 387.7),
     (64.2, 388.2, 74.2, 398.2), (76.0, 388.2, 86.0, 398.2), (66.0, 398.3, 76.0, 408.3),
     (78.0, 398.3, 88.0, 408.3)],
    # 2: the neck of grass between the diagonal's turn and the right-hand straight
    [(219.2, 284.5, 229.2, 294.5), (219.2, 306.0, 229.2, 316.0), (209.0, 318.0, 219.0, 328.0),
     (219.5, 326.0, 229.2, 336.0), (199.0, 330.0, 209.0, 340.0), (189.5, 331.5, 198.5, 341.5)],
    # 3: the two cones above the bottom straight
    [(209.4, 397.1, 220.4, 408.1), (223.6, 410.2, 234.6, 421.2)],
    # 4: the cone in the top-left outer corner
    [(13.0, 38.6, 23.0, 47.6), (27.5, 38.6, 37.5, 48.6), (12.5, 48.0, 22.5, 57.4)],
    # 5: the cone on the diagonal's outer edge
    [(73.1, 267.4, 82.1, 276.4), (81.0, 277.0, 90.0, 286.0), (89.4, 285.8, 99.4, 295.8),
     (73.1, 286.5, 83.1, 295.8)],
    # 6: the three cones at the top-left inner corner (the first one follows the
    # grass edge, which rises there)
    ["corner", (114.0, 83.0, 124.0, 93.0), (100.7, 90.0, 110.7, 100.0)],
    # 7: the foot of the tree over the top-right corner
    ["tree"],
]


def wall_pieces():
    """Every piece as (cluster number, contour)."""
    pieces = []
    for number, cluster in enumerate(WALL_CLUSTERS, start=1):
        for box in cluster:
            if box == "corner":
                contour = polygon([(131.5, 77.8), (136.0, 77.8), (140.1, 82.2), (140.1, 87.8), (130.1, 87.8),
                                   (130.1, 79.2)])
            elif box == "tree":
                contour = polygon([(236.0, 79.5), (242.5, 79.5), (248.5, 85.5), (248.5, 97.4), (242.5, 103.4),
                                   (229.0, 103.4), (223.0, 97.4), (223.0, 88.0), (231.0, 80.5)])
            else:
                contour = chipped(*box)
            pieces.append((number, contour))
    return pieces


# ---------------------------------------------------------------------------
# The lane


def on_line(p, q, y=None, x=None):
    """The point of the line through p and q at the given y (or x)."""
    if y is not None:
        return (p[0] + (q[0] - p[0]) * (y - p[1]) / (q[1] - p[1]), y)
    return (x, p[1] + (q[1] - p[1]) * (x - p[0]) / (q[0] - p[0]))


def crossing(p1, p2, q1, q2):
    """Where the line p1-p2 meets the line q1-q2."""
    d1 = (p2[0] - p1[0], p2[1] - p1[1])
    d2 = (q2[0] - q1[0], q2[1] - q1[1])
    det = d1[0] * d2[1] - d1[1] * d2[0]
    t = ((q1[0] - p1[0]) * d2[1] - (q1[1] - p1[1]) * d2[0]) / det
    return (p1[0] + d1[0] * t, p1[1] + d1[1] * t)


# Where the lane's edges are fixed.
RIGHT_OUTER = [(289.3, 295.55), (288.5, 265.0)]
RIGHT_INNER = [(233.5, 295.55), (234.0, 265.0)]
TOP_UPPER = [(260.95, 29.6), (230.0, 29.3), (140.0, 32.8)]
TOP_LOWER = [(230.0, 79.6), (140.0, 80.9)]
LEFT_OUTER = [(19.0, 127.0), (7.2, 200.0)]
LEFT_INNER = [(94.7, 127.0), (107.3, 200.0)]
DIAGONAL_OUTER = [(66.9, 250.0), (108.8, 295.55)]
DIAGONAL_INNER = [(178.1, 250.0), (215.4, 295.55)]
BACK_OUTER = [(30.2, 330.0), (2.0, 384.0)]
BACK_INNER = [(185.3, 330.0), (62.4, 384.0)]
BOTTOM_UPPER = [(140.0, 413.6), (230.0, 422.2)]
BOTTOM_LOWER_Y = 466.9


def outer_edge():
    """The lane's outer edge (the right-hand side when driving a lap): the grass
    outside it and the walls beyond."""
    bottom_right = on_line(*RIGHT_OUTER, y=BOTTOM_LOWER_Y)
    top_right = crossing(*RIGHT_OUTER, TOP_UPPER[1], TOP_UPPER[0])
    top_left_a = on_line(TOP_UPPER[1], TOP_UPPER[2], x=56.0)
    top_left_b = on_line(*LEFT_OUTER, y=62.0)
    left_low = on_line(*LEFT_OUTER, y=232.0)
    diagonal_high = on_line(*DIAGONAL_OUTER, y=238.0)
    tongue_tip = on_line(*DIAGONAL_OUTER, y=311.0)
    tongue_low = on_line(*BACK_OUTER, y=319.0)
    back_low = on_line(*BACK_OUTER, y=398.0)
    vertices = [
        (*bottom_right, 28.0),
        (*RIGHT_OUTER[0], 0), (*RIGHT_OUTER[1], 0),
        (*top_right, 18.0),
        (*TOP_UPPER[0], 0), (*TOP_UPPER[1], 0), (*TOP_UPPER[2], 0),
        (*top_left_a, 8.0), (*top_left_b, 8.0),
        (*LEFT_OUTER[0], 0), (*LEFT_OUTER[1], 0),
        (*left_low, 12.0), (*diagonal_high, 8.0),
        (*DIAGONAL_OUTER[0], 0), (*DIAGONAL_OUTER[1], 0),
        (*tongue_tip, 4.0), (*tongue_low, 8.0),
        (*BACK_OUTER[0], 0), (*BACK_OUTER[1], 0),
        (*back_low, 6.0), (-6.5, BOTTOM_LOWER_Y, 40.0),
    ]
    return filleted(vertices)


def inner_edge():
    """The lane's inner edge (the left-hand side when driving a lap): the island
    of grass that the lane goes round."""
    bottom_right = on_line(*BOTTOM_UPPER, x=235.4)
    # The bulge round cluster 7 slopes back to the straight by y 130, so that the
    # straight keeps its width up to the top.
    right_low = on_line(*RIGHT_INNER, y=130.0)
    left_low = on_line(*LEFT_INNER, y=212.0)
    diagonal_high = on_line(*DIAGONAL_INNER, y=236.0)
    apex = on_line(*DIAGONAL_INNER, y=300.0)
    back_bend = on_line(apex, BACK_INNER[0], y=341.0)
    back_knee = (78.0, 360.0)
    wedge_tip = on_line(back_knee, BACK_INNER[1], y=406.0)
    # The inner top-left corner: the edge runs down just left of cluster 6's
    # lowest piece, so that the lane comes within a few pixels of (103, 100), then
    # bends back to the left side.
    corner_top = (97.5, 77.3)
    corner_low = (99.3, 102.5)
    vertices = [
        (*bottom_right, 4.0),
        (*RIGHT_INNER[0], 0), (*RIGHT_INNER[1], 0),
        (*right_low, 10.0), (251.0, 100.0, 6.0), (251.0, 78.6, 6.0),
        (*TOP_LOWER[0], 0), (*TOP_LOWER[1], 0),
        (136.6, 77.3, 2.0), (*corner_top, 12.0), (*corner_low, 5.0),
        (*LEFT_INNER[0], 0), (*LEFT_INNER[1], 0),
        (*left_low, 10.0), (*diagonal_high, 10.0),
        (*DIAGONAL_INNER[0], 0), (*DIAGONAL_INNER[1], 0),
        (*apex, 3.0), (*BACK_INNER[0], 0), (*back_bend, 10.0), (*back_knee, 8.0),
        (*BACK_INNER[1], 0), (*wedge_tip, 5.0), (90.0, 412.6, 6.0),
        (*BOTTOM_UPPER[0], 0), (*BOTTOM_UPPER[1], 0),
    ]
    return filleted(vertices)


# The grass covers this box, less the lane.
GRASS_BOX = (-7.8, -4.55, 324.2, 500.45)


def grass_contours():
    x0, y0, x1, y1 = GRASS_BOX
    return [polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)]), outer_edge(), inner_edge()]


# ---------------------------------------------------------------------------
# The finish line: three slanted strips on the stage (upper bar, checkered band,
# lower bar), each the image of its child's rectangle through the child's matrix
# and then the finish line's.

FINISH_COLUMN_X = 260.95
FINISH_SPANS = [(255.13, 257.90), (258.35, 270.79), (271.87, 274.63)]  # at x = FINISH_COLUMN_X
FINISH_BOX = (233.72, 253.16, 325.76, 279.47)
FINISH_LENGTH = 88.5  # of each strip's long edges


def finish_strips():
    """The stage parallelograms of the three strips, as (top-left, long edge,
    short edge) where the short edge runs from the top-left corner to the
    bottom-left one.

    Each strip is FINISH_LENGTH long with upright ends and starts where it needs
    to: the upper bar's top-left corner is the box's top, the band's left end the
    box's left, and the lower bar's bottom-right corner the box's bottom-right.
    The lower bar's edge through the column and that corner sets the fall of all
    the long edges, which are parallel."""
    left, top, right, bottom = FINISH_BOX
    slope = (bottom - FINISH_SPANS[2][1]) / (right - FINISH_COLUMN_X)
    run = FINISH_LENGTH * math.cos(math.atan(slope))
    lefts = [FINISH_COLUMN_X - (FINISH_SPANS[0][0] - top) / slope, left, right - run]
    strips = []
    for (upper, lower), x in zip(FINISH_SPANS, lefts):
        corner = (x, upper - slope * (FINISH_COLUMN_X - x))
        strips.append((corner, (run, slope * run), (0.0, lower - upper)))
    return strips, slope


def invert(matrix):
    a, b, c, d, tx, ty = matrix
    det = a * d - b * c
    ia, ib, ic, id_ = d / det, -b / det, -c / det, a / det
    return (ia, ib, ic, id_, -(ia * tx + ic * ty), -(ib * tx + id_ * ty))


def compose(outer, inner):
    a1, b1, c1, d1, tx1, ty1 = outer
    a2, b2, c2, d2, tx2, ty2 = inner
    return (a1 * a2 + c1 * b2, b1 * a2 + d1 * b2, a1 * c2 + c1 * d2, b1 * c2 + d1 * d2,
            a1 * tx2 + c1 * ty2 + tx1, b1 * tx2 + d1 * ty2 + ty1)


def finish_child_matrix(strip, width, height):
    """The matrix, inside the finish line clip, that lays a child's (0, 0) to
    (width, height) rectangle onto a stage strip."""
    corner, long_edge, short_edge = strip
    on_stage = (long_edge[0] / width, long_edge[1] / width, short_edge[0] / height, short_edge[1] / height,
                corner[0], corner[1])
    return compose(invert(FINISH_MATRIX), on_stage)


def whole_twips(value):
    """The nearest whole number of twips, written a hair away from zero so that
    the player's cut toward zero keeps that number."""
    twips = round(value * 20)
    return twips / 20 + (math.copysign(0.0001, twips) if twips else 0.0)


def finish_children(band_size, bar_size):
    """The matrices of the band, the lower bar and the upper bar inside the
    finish line clip, and where the band's and the bar's rectangles start in
    their own coordinates.

    The player keeps a child's translation in whole twips. Each picture's
    rectangle therefore starts a fraction of a pixel off its origin, so that the
    strip still lands exactly: the band's for the band, the bar's for the lower
    bar, whose lower edge is the one the car meets first. The upper bar, the
    bar's second copy, takes the whole twips that move it least across its
    length."""
    strips, _ = finish_strips()
    upper, band, lower = strips

    def placed(strip, size, start=(0.0, 0.0)):
        a, b, c, d, tx, ty = finish_child_matrix(strip, *size)
        # The rectangle from `start` lands on the strip when the translation
        # is the ideal one less the linear part of `start`.
        tx, ty = tx - (a * start[0] + c * start[1]), ty - (b * start[0] + d * start[1])
        return (a, b, c, d, whole_twips(tx), whole_twips(ty)), (tx, ty)

    def placed_across(strip, size, start):
        """As placed, but of the whole twips around the ideal translation the
        one that moves the strip least across its length: along it, a shift of a
        twip only moves its ends."""
        (a, b, c, d, _, _), (tx, ty) = placed(strip, size, start)
        fa, fb, fc, fd, _, _ = FINISH_MATRIX
        slope = strip[1][1] / strip[1][0]

        def across(twips_x, twips_y):
            dx, dy = twips_x / 20 - tx, twips_y / 20 - ty
            return abs((fb * dx + fd * dy) - slope * (fa * dx + fc * dy))

        x, y = min(((round(tx * 20) + i, round(ty * 20) + j) for i in range(-2, 3) for j in range(-2, 3)),
                   key=lambda twips: across(*twips))
        return (a, b, c, d, whole_twips(x / 20), whole_twips(y / 20))

    def start_for(matrix, wanted):
        a, b, c, d, tx, ty = matrix
        dx, dy = wanted[0] - tx, wanted[1] - ty
        det = a * d - b * c
        return ((d * dx - c * dy) / det, (a * dy - b * dx) / det)

    band_matrix, band_wanted = placed(band, band_size)
    band_start = start_for(band_matrix, band_wanted)
    lower_matrix, lower_wanted = placed(lower, bar_size)
    bar_start = start_for(lower_matrix, lower_wanted)
    upper_matrix = placed_across(upper, bar_size, bar_start)
    return {"band": band_matrix, "lower": lower_matrix, "upper": upper_matrix, "band_start": band_start,
            "bar_start": bar_start}


# ---------------------------------------------------------------------------
# A lap along the middle of the lane, anticlockwise from the start.

LAP = [
    CAR_START, (261.0, 240.0), (264.0, 150.0), (266.0, 95.0), (258.0, 64.0), (236.0, 54.0), (190.0, 55.0),
    (140.0, 57.0), (100.0, 60.0), (72.0, 74.0), (57.0, 100.0), (56.0, 150.0), (58.0, 205.0), (72.0, 230.0),
    (110.0, 258.0), (150.0, 287.0), (176.0, 300.0), (186.0, 312.0), (176.0, 322.0), (150.0, 328.0),
    (120.0, 332.0), (70.0, 345.0),
    (45.0, 370.0), (33.0, 395.0), (30.0, 420.0), (42.0, 440.0), (70.0, 445.0), (140.0, 444.0),
    (220.0, 445.0), (252.0, 438.0), (262.0, 415.0), (261.0, 340.0), CAR_START,
]


def lap_points(spacing=0.5):
    """The lap as points at most `spacing` apart, on to just past the finish line."""
    points = []
    course = LAP + [(CAR_START[0], 245.0)]
    for (x0, y0), (x1, y1) in zip(course, course[1:]):
        steps = max(1, math.ceil(math.hypot(x1 - x0, y1 - y0) / spacing))
        points += [(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps) for i in range(steps)]
    points.append(course[-1])
    return points
