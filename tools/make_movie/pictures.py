"""The game screen's and the win screen's pictures, drawn as vector shapes: the
car, the cone, the tree, the arrow pad's quarters, the buttons' boxes, the clock's
faces, the asphalt and the win screen's background.

Each function returns a list of paths in the movie file's format, in the
picture's own coordinates. Where the picture's extent matters (the car, the
cone, the tree, the boxes) the outermost paths reach exactly to that extent and
nothing goes beyond it.
"""

import math

from shapes import (circle, clip_to_box, ellipse, ellipse_arc, linear, path, polygon, radial, rectangle,
                    rounded_rectangle, sector)

# ---------------------------------------------------------------------------
# The car: 15 x 35.55, bonnet at the top (y = 0), seen from above.

CAR_WIDTH = 15.0
CAR_LENGTH = 35.55


def car():
    red, dark_red, light_red = "#D42A20", "#9E1A14", "#EE5544"
    tyre = "#1C1C1C"
    paths = []
    wheels = [rounded_rectangle(x0, y0, x0 + 2.7, y0 + 6.4, 0.9)
              for x0 in (0.0, CAR_WIDTH - 2.7) for y0 in (4.4, 24.6)]
    paths.append(path(wheels, tyre))
    body = [("M", (4.6, 0.0)), ("L", (10.4, 0.0)), ("Q", (13.4, 0.2), (13.6, 3.6)), ("L", (13.8, 11.8)),
            ("Q", (14.0, 14.0), (13.3, 16.2)), ("L", (13.6, 31.2)), ("Q", (13.6, 35.3), (10.2, CAR_LENGTH)),
            ("L", (4.8, CAR_LENGTH)), ("Q", (1.4, 35.3), (1.4, 31.2)), ("L", (1.7, 16.2)),
            ("Q", (1.0, 14.0), (1.2, 11.8)), ("L", (1.4, 3.6)), ("Q", (1.6, 0.2), (4.6, 0.0))]
    paths.append(path([body], linear((0, 0), (CAR_WIDTH, 0), [(0, dark_red), (0.3, red), (0.7, red),
                                                                 (1, dark_red)])))
    paths.append(path([ellipse(7.5, 6.2, 4.6, 5.2)], light_red))
    paths.append(path([polygon([(7.1, 1.2), (7.9, 1.2), (7.9, 11.0), (7.1, 11.0)])], "#FFFFFF"))
    paths.append(path([ellipse(3.9, 1.5, 1.3, 0.7), ellipse(11.1, 1.5, 1.3, 0.7)], "#FFE98A"))
    paths.append(path([polygon([(3.0, 12.3), (12.0, 12.3), (12.9, 14.7), (2.1, 14.7)])], "#20303A"))
    paths.append(path([polygon([(3.5, 12.7), (11.5, 12.7), (12.1, 14.2), (2.9, 14.2)])], "#8CC4E4"))
    paths.append(path([rounded_rectangle(2.9, 16.0, 6.9, 22.8, 1.2), rounded_rectangle(8.1, 16.0, 12.1, 22.8, 1.2)],
                      "#3B2A24"))
    paths.append(path([rounded_rectangle(2.9, 21.2, 6.9, 23.6, 0.8), rounded_rectangle(8.1, 21.2, 12.1, 23.6, 0.8)],
                      "#24170F"))
    paths.append(path([ellipse(4.9, 26.0, 1.7, 2.4), ellipse(10.1, 26.0, 1.7, 2.4)], dark_red))
    paths.append(path([rectangle(3.2, 34.2, 5.4, 35.0), rectangle(9.6, 34.2, 11.8, 35.0)], "#FF6A3A"))
    return paths


# ---------------------------------------------------------------------------
# The cone: a 96 x 150 picture, shown at about a fifth of its size.

CONE_SIZE = (96.0, 150.0)


def cone():
    orange = linear((10, 0), (86, 0), [(0, "#C4480A"), (0.45, "#FF8A2A"), (1, "#D8560E")])
    body = polygon([(40.0, 5.0), (56.0, 5.0), (84.0, 136.0), (12.0, 136.0)])
    stripes = [polygon([(32.7, 40.0), (63.3, 40.0), (67.1, 58.0), (28.9, 58.0)]),
               polygon([(24.1, 80.0), (71.9, 80.0), (75.8, 98.0), (20.2, 98.0)])]
    return [
        path([rounded_rectangle(0.0, 128.0, 96.0, 150.0, 5.0)], linear((0, 128), (0, 150), [(0, "#3A3A3A"),
                                                                                          (1, "#151515")])),
        path([body], orange),
        path(stripes, "#F4F4F4"),
        path([ellipse(48.0, 5.0, 9.0, 5.0)], "#FF9A40"),
        path([polygon([(12.0, 136.0), (84.0, 136.0), (84.0, 140.0), (12.0, 140.0)])], "#A83C08"),
    ]


# ---------------------------------------------------------------------------
# The tree: a 38 x 86.85 picture.

TREE_SIZE = (38.0, 86.85)


def tree():
    """A broad-leaved tree whose crown leans to the right at the top: the top
    left of its box stays open, so that a tree standing just right of the
    clock's time-out message leaves the message's line ends clear."""
    width, height = TREE_SIZE
    return [
        path([ellipse(19.0, height - 2.2, 12.0, 2.2)], "#00000040"),
        path([polygon([(16.2, 58.0), (21.8, 58.0), (22.8, height), (15.2, height)])],
             linear((15, 0), (23, 0), [(0, "#5A3A1E"), (1, "#8A5C32")])),
    ] + [
        # One path per blob: blobs of one path would cut holes where they overlap.
        path([circle(x, y, r)], "#2E6B2E") for x, y, r in ((10.0, 46.0, 10.0), (28.0, 44.0, 10.0), (19.0, 53.0, 11.0))
    ] + [
        path([circle(x, y, r)], radial((22.0, 14.0), 36.0, [(0, "#6CBF4F"), (1, "#2F7F32")]))
        for x, y, r in ((11.0, 33.0, 10.0), (17.0, 29.0, 8.0), (28.0, 28.0, 10.0), (27.5, 10.5, 10.5))
    ] + [
        path([circle(24.0, 6.5, 4.0), circle(9.0, 30.0, 3.0), circle(24.0, 25.0, 3.0)], "#8FD46A80"),
    ]


# ---------------------------------------------------------------------------
# The arrow pad's quarters. Each quarter is given by its box on the stage and
# its placement; the shape is drawn in the button's own coordinates.


def quarter_geometry(stage_box, placement, side):
    """The quarter's outline and its arrow's centre and direction, in the
    button's own coordinates."""
    (x0, x1), (y0, y1) = stage_box
    sx, sy, px, py = placement
    u0, u1 = (x0 - px) / sx, (x1 - px) / sx
    v0, v1 = (y0 - py) / sy, (y1 - py) / sy
    uc, vc = (u0 + u1) / 2, (v0 + v1) / 2
    spread = math.sqrt(0.5)
    if side == "up":
        apex, rx, ry, start, direction = (uc, v1), (u1 - u0) / 2 / spread, v1 - v0, 225, (0, -1)
    elif side == "down":
        apex, rx, ry, start, direction = (uc, v0), (u1 - u0) / 2 / spread, v1 - v0, 45, (0, 1)
    elif side == "right":
        apex, rx, ry, start, direction = (u0, vc), u1 - u0, (v1 - v0) / 2 / spread, -45, (1, 0)
    else:
        apex, rx, ry, start, direction = (u1, vc), u1 - u0, (v1 - v0) / 2 / spread, 135, (-1, 0)
    first = (apex[0] + rx * math.cos(math.radians(start)), apex[1] + ry * math.sin(math.radians(start)))
    outline = [("M", apex), ("L", first)] + ellipse_arc(apex[0], apex[1], rx, ry, start, start + 90, 2)
    reach = 0.5 * (ry if side in ("up", "down") else rx)
    centre = (apex[0] + direction[0] * reach, apex[1] + direction[1] * reach)
    return outline, centre, direction


def arrow_head(centre, direction, shift=(0.0, 0.0)):
    length, half_base = 20.0, 15.0
    dx, dy = direction
    tip = (centre[0] + dx * length / 2 + shift[0], centre[1] + dy * length / 2 + shift[1])
    back = (centre[0] - dx * length / 2 + shift[0], centre[1] - dy * length / 2 + shift[1])
    left = (back[0] - dy * half_base, back[1] + dx * half_base)
    right = (back[0] + dy * half_base, back[1] - dx * half_base)
    return polygon([tip, left, right])


ARROW_GREEN = "#99CC99B2"
ARROW_WHITE = "#FFFFFFB2"
ARROW_DARK = "#333333B2"
ARROW_OUTLINE = {"width": 1, "color": "#63894E"}


# ---------------------------------------------------------------------------
# Buttons' boxes: 80 x 40 around their registration point.

BUTTON_RED = "#9C2D2B"


def white_box():
    return [path([rectangle(-40.0, -20.0, 40.0, 20.0)], "#FFFFFF"),
            path([rectangle(-40.0, -20.0, 40.0, 20.0), rectangle(-38.5, -18.5, 38.5, 18.5)], BUTTON_RED)]


def red_box():
    return [path([rectangle(-40.0, -20.0, 40.0, 20.0)], BUTTON_RED),
            path([rectangle(-40.0, -20.0, 40.0, 20.0), rectangle(-38.5, -18.5, 38.5, 18.5)], "#C9524F")]


# ---------------------------------------------------------------------------
# The clock: 80 pixels across, its box (0, 0) to (80, 80).

CLOCK_RADIUS = 40.0


def clock_disc(hue):
    return [path([circle(40.0, 40.0, CLOCK_RADIUS)], hue)]


def clock_sector(degrees):
    if degrees >= 360:
        return [path([circle(40.0, 40.0, CLOCK_RADIUS)], "#9A9A9A")]
    return [path([sector(40.0, 40.0, CLOCK_RADIUS, -90.0, degrees)], "#9A9A9A")]


def clock_rim():
    ring = [circle(40.0, 40.0, CLOCK_RADIUS), circle(40.0, 40.0, CLOCK_RADIUS - 2.0)]
    ticks = []
    for hour in range(12):
        angle = math.radians(hour * 30)
        along = (math.sin(angle), -math.cos(angle))
        across = (-along[1], along[0])
        # Short marks at the rim: the counter's digits stand over the middle.
        inner, outer, half = 34.0, 37.5, 0.9 if hour % 3 else 1.5
        ticks.append(polygon([(40 + along[0] * r + across[0] * s, 40 + along[1] * r + across[1] * s)
                              for r, s in ((inner, -half), (outer, -half), (outer, half), (inner, half))]))
    return [path(ring, "#4A4A4A"), path(ticks, "#4A4A4A")]


TIMEOUT_BOX = (110.0, 33.0)


def timeout_box():
    width, height = TIMEOUT_BOX
    return [path([rectangle(0.0, 0.0, width, height)], "#CC2222")]


# ---------------------------------------------------------------------------
# The asphalt under the whole game screen.


def asphalt(centre_line):
    """A grey road: a soft gradient, grain, and a dashed white line along
    `centre_line` (a closed polyline), which shows only where the grass leaves
    the lane free."""
    seed = 20110
    light, dark = [], []
    for index in range(700):
        seed = (seed * 1103515245 + 12345) % 2147483648
        x = (seed % 32000) / 100.0
        seed = (seed * 1103515245 + 12345) % 2147483648
        y = (seed % 48000) / 100.0
        size = 0.6 + (index % 3) * 0.35
        (light if index % 2 else dark).append(rectangle(x, y, min(x + size, 320.0), min(y + size, 480.0)))
    dashes = []
    dash, gap, half = 7.0, 7.0, 0.7
    travelled = 0.0
    for (x0, y0), (x1, y1) in zip(centre_line, centre_line[1:]):
        length = math.hypot(x1 - x0, y1 - y0)
        if length == 0:
            continue
        ux, uy = (x1 - x0) / length, (y1 - y0) / length
        at = 0.0
        while at < length:
            phase = (travelled + at) % (dash + gap)
            if phase < dash:
                run = min(dash - phase, length - at)
                sx, sy = x0 + ux * at, y0 + uy * at
                ex, ey = sx + ux * run, sy + uy * run
                dashes.append(polygon([(sx - uy * half, sy + ux * half), (ex - uy * half, ey + ux * half),
                                       (ex + uy * half, ey - ux * half), (sx + uy * half, sy - ux * half)]))
                at += run
            else:
                at += dash + gap - phase
        travelled += length
    return [
        path([rectangle(0.0, 0.0, 320.0, 480.0)], linear((0, 0), (320, 480), [(0, "#6B6B6B"), (1, "#585858")])),
        path(dark, "#4C4C4C"),
        path(light, "#7E7E7E"),
        path(dashes, "#F2F2F2B0"),
    ]


# ---------------------------------------------------------------------------
# The win screen's background: warm gradient, a checkered band, rays and a cup.




# The middle of "Lo lograste" as it stands on the win screen: the trophy and the
# rays stand over it.
WIN_CENTRE_X = 89.4


def win_background():
    paths = [path([rectangle(0.0, 0.0, 320.0, 480.0)],
                  linear((0, 0), (0, 480), [(0, "#FFF3C4"), (0.55, "#FFD27A"), (1, "#B5442A")]))]
    rays = []
    centre = (WIN_CENTRE_X, 130.0)
    for index in range(16):
        a0 = math.radians(index * 22.5)
        a1 = math.radians(index * 22.5 + 9)
        rays.append(polygon([centre, (centre[0] + 400 * math.cos(a0), centre[1] + 400 * math.sin(a0)),
                             (centre[0] + 400 * math.cos(a1), centre[1] + 400 * math.sin(a1))]))
    clipped = []
    for ray in rays:
        points = clip_to_box([segment[1] for segment in ray], 0.0, 0.0, 320.0, 480.0)
        if len(points) >= 3:
            clipped.append(polygon(points))
    paths.append(path(clipped, "#FFFFFF38"))
    squares = []
    for row in range(2):
        for column in range(32):
            if (row + column) % 2 == 0:
                squares.append(rectangle(column * 10.0, 4.0 + row * 10.0, column * 10.0 + 10.0, 14.0 + row * 10.0))
    paths.append(path([rectangle(0.0, 4.0, 320.0, 24.0)], "#FFFFFF"))
    paths.append(path(squares, "#202020"))
    paths += trophy(WIN_CENTRE_X, 60.0)
    return paths


def trophy(cx, top):
    gold = linear((cx - 32, 0), (cx + 32, 0), [(0, "#B8860B"), (0.4, "#FFE066"), (0.6, "#FFD23F"), (1, "#A87408")])
    cup = [("M", (cx - 34, top)), ("L", (cx + 34, top)), ("Q", (cx + 34, top + 62), (cx + 6, top + 72)),
           ("L", (cx + 6, top + 88)), ("L", (cx - 6, top + 88)), ("L", (cx - 6, top + 72)),
           ("Q", (cx - 34, top + 62), (cx - 34, top))]
    handles = [ellipse(cx - 36, top + 22, 14, 18), ellipse(cx - 36, top + 22, 8, 12),
               ellipse(cx + 36, top + 22, 14, 18), ellipse(cx + 36, top + 22, 8, 12)]
    stand = [rounded_rectangle(cx - 22, top + 88, cx + 22, top + 98, 3)]
    plinth = [rectangle(cx - 34, top + 98, cx + 34, top + 124)]
    plaque = [rectangle(cx - 22, top + 104, cx + 22, top + 118)]
    return [
        path([ellipse(cx, top + 126, 48, 6)], "#00000030"),
        path(handles, "#E0A800"),
        path([cup], gold),
        path([ellipse(cx, top, 34, 5)], "#8C6A0A"),
        path([ellipse(cx - 12, top + 20, 5, 14)], "#FFF6C8A0"),
        path(stand, gold),
        path(plinth, linear((0, top + 98), (0, top + 124), [(0, "#5A3420"), (1, "#3A2010")])),
        path(plaque, "#D9B44A"),
    ]
