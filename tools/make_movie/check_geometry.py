#!/usr/bin/env python3
"""Checks the game screen of content/movie.json against the extents the game
relies on, and drives a lap.

It reads the movie file itself (not the program that made it), builds the main
timeline's display list as frame 301 leaves it, and tests stage points against
the filled areas of the named clips the way the game's hit tests do: the point
is carried into each shape's own coordinates through the matrices, quadratic
curves are cut into short lines, and the closed contours of one path count with
the even-odd rule. Every check prints one row; the program exits with status 1
if any row fails.

Then it drives a lap with the game's own rules (a turn of 6 degrees a frame
about the centre of the car's box, a step along the heading, positions cut to
twentieths of a pixel, the wall, dirt, checkpoint and finish-line tests in their
order), steering along the middle of the lane, and checks that the lap meets
meta, control1, control2 and meta in that order, touches no wall and wins.

    python3 tools/make_movie/check_geometry.py [--movie FILE] [--inputs FILE] [--runner PROGRAM]

--inputs writes the lap as an input script for the headless runner (the play
button pressed after loop 300); --runner plays that script with the headless
runner and checks that the win screen comes.
"""

import argparse
import json
import math
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import track  # noqa: E402

REPOSITORY = os.path.dirname(os.path.dirname(HERE))
DEFAULT_MOVIE = os.path.join(REPOSITORY, "content", "movie.json")
CURVE_STEPS = 32

# ---------------------------------------------------------------------------
# Geometry


def apply(m, point):
    return (m[0] * point[0] + m[2] * point[1] + m[4], m[1] * point[0] + m[3] * point[1] + m[5])


def compose(outer, inner):
    return track.compose(outer, inner)


def invert(m):
    return track.invert(m)


IDENTITY = (1.0, 0.0, 0.0, 1.0, 0.0, 0.0)


def parse_path(d):
    """The contours of a path's text, quadratics flattened."""
    tokens = re.findall(r"[MLQZ]|-?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?", d)
    contours, current, position, index = [], None, None, 0

    def take(count):
        nonlocal index
        values = [float(token) for token in tokens[index:index + count]]
        index += count
        return values

    while index < len(tokens):
        command = tokens[index]
        index += 1
        if command == "M":
            x, y = take(2)
            current = [(x, y)]
            contours.append(current)
            position = (x, y)
        elif command == "L":
            x, y = take(2)
            current.append((x, y))
            position = (x, y)
        elif command == "Q":
            cx, cy, x, y = take(4)
            for step in range(1, CURVE_STEPS + 1):
                t = step / CURVE_STEPS
                u = 1 - t
                current.append((u * u * position[0] + 2 * u * t * cx + t * t * x,
                                u * u * position[1] + 2 * u * t * cy + t * t * y))
            position = (x, y)
        elif command == "Z":
            continue
        else:
            raise ValueError(f"unexpected {command!r} in a path")
    return contours


def even_odd(contours, point):
    x, y = point
    inside = False
    for contour in contours:
        count = len(contour)
        for i in range(count):
            x1, y1 = contour[i]
            x2, y2 = contour[(i + 1) % count]
            if (y1 > y) != (y2 > y):
                if x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
                    inside = not inside
    return inside


def segment_distance(point, a, b):
    px, py = point
    dx, dy = b[0] - a[0], b[1] - a[1]
    length = dx * dx + dy * dy
    t = 0.0 if length == 0 else max(0.0, min(1.0, ((px - a[0]) * dx + (py - a[1]) * dy) / length))
    return math.hypot(px - a[0] - t * dx, py - a[1] - t * dy)


# ---------------------------------------------------------------------------
# The movie's display list


class Movie:
    def __init__(self, document):
        self.characters = {character["id"]: character for character in document["characters"]}
        self.main = document["main"]
        self.paths = {}

    def contours(self, character_id):
        if character_id not in self.paths:
            self.paths[character_id] = [(parse_path(entry["d"]), entry) for entry in
                                        self.characters[character_id]["paths"]]
        return self.paths[character_id]

    @staticmethod
    def play(timeline, last_frame):
        """{depth: placement} after the timeline's frames 1 to last_frame."""
        shown = {}
        for frame in timeline["frames"]:
            if frame["frame"] > last_frame:
                break
            for tag in frame.get("tags", []):
                if "place" in tag:
                    shown[tag["depth"]] = {"character": tag["place"], "name": tag.get("name"),
                                           "matrix": placement_matrix(tag) or IDENTITY}
                elif "modify" in tag:
                    if placement_matrix(tag):
                        shown[tag["modify"]]["matrix"] = placement_matrix(tag)
                elif "remove" in tag:
                    shown.pop(tag["remove"], None)
        return shown

    def instances(self, frame):
        return {entry["name"]: entry for entry in self.play(self.main, frame).values() if entry["name"]}

    def hit(self, character_id, matrix, point, state="hit"):
        """Whether the stage point lies in a filled area of the character drawn
        through `matrix` (buttons: in their `state` records)."""
        character = self.characters[character_id]
        kind = character["type"]
        if kind == "clip":
            return any(self.hit(entry["character"], compose(matrix, entry["matrix"]), point, state)
                       for entry in self.play(character, 1).values())
        if kind == "button":
            return any(self.hit(entry["character"], compose(matrix, record_matrix(entry)), point, "up")
                       for entry in character["records"] if state in entry["states"])
        local = apply(invert(matrix), point)
        if kind == "shape":
            for contours, entry in self.contours(character_id):
                if "fill" in entry and even_odd(contours, local):
                    return True
                if "line" in entry:
                    half = entry["line"]["width"] / 2
                    if any(segment_distance(local, c[i], c[(i + 1) % len(c)]) <= half
                           for c in contours for i in range(len(c))):
                        return True
            return False
        if kind in ("text", "edittext"):
            x, y, w, h = character["bounds" if kind == "text" else "box"]
            return x <= local[0] <= x + w and y <= local[1] <= y + h
        return False

    def outlines(self, character_id, matrix, state="hit", filled_only=True):
        """Every filled contour of the character, on the stage."""
        character = self.characters[character_id]
        kind = character["type"]
        result = []
        if kind == "clip":
            for entry in self.play(character, 1).values():
                result += self.outlines(entry["character"], compose(matrix, entry["matrix"]), state)
        elif kind == "button":
            for entry in character["records"]:
                if state in entry["states"]:
                    result += self.outlines(entry["character"], compose(matrix, record_matrix(entry)), "up")
        elif kind == "shape":
            for contours, entry in self.contours(character_id):
                if "fill" in entry or not filled_only:
                    result += [[apply(matrix, point) for point in contour] for contour in contours]
        elif kind in ("text", "edittext"):
            x, y, w, h = character["bounds" if kind == "text" else "box"]
            result.append([apply(matrix, corner) for corner in ((x, y), (x + w, y), (x + w, y + h), (x, y + h))])
        return result


def placement_matrix(tag):
    if "matrix" in tag:
        return tuple(tag["matrix"])
    if "at" in tag:
        return (1.0, 0.0, 0.0, 1.0, tag["at"][0], tag["at"][1])
    return None


def record_matrix(entry):
    return tuple(entry.get("matrix", IDENTITY))


def box_of(contours):
    xs = [x for contour in contours for x, _ in contour]
    ys = [y for contour in contours for _, y in contour]
    return (min(xs), min(ys), max(xs), max(ys))


# ---------------------------------------------------------------------------
# Report


class Report:
    def __init__(self):
        self.rows = []

    def check(self, group, what, expected, got, passed):
        self.rows.append((group, what, expected, got, passed))

    def near(self, group, what, expected, got, tolerance=0.011):
        passed = all(abs(e - g) <= tolerance for e, g in zip(expected, got))
        self.check(group, what, fmt(expected), fmt(got), passed)

    def print(self):
        widths = [max(len(str(row[i])) for row in self.rows) for i in range(4)]
        widths = [min(width, limit) for width, limit in zip(widths, (10, 58, 34, 34))]
        for group, what, expected, got, passed in self.rows:
            cells = [str(group), str(what), str(expected), str(got)]
            line = "  ".join(cell.ljust(width) for cell, width in zip(cells, widths))
            print(f"{'ok  ' if passed else 'FAIL'}  {line}")
        failures = sum(1 for row in self.rows if not row[4])
        print(f"\n{len(self.rows) - failures} of {len(self.rows)} checks pass")
        return failures == 0


def fmt(values):
    if isinstance(values, (tuple, list)):
        return "(" + ", ".join(fmt(value) for value in values) + ")"
    if isinstance(values, float):
        return f"{values:.2f}"
    return str(values)


# ---------------------------------------------------------------------------
# The checks


class Stage:
    """Hit tests against the named instances of frame 301."""

    def __init__(self, movie):
        self.movie = movie
        self.named = movie.instances(301)

    def on(self, name, point):
        entry = self.named[name]
        return self.movie.hit(entry["character"], entry["matrix"], point)

    def areas(self, point):
        return {name for name in ("colision", "tierra", "control1", "control2", "meta") if self.on(name, point)}

    def outlines(self, name):
        entry = self.named[name]
        return self.movie.outlines(entry["character"], entry["matrix"])

    def edges_along(self, name, fixed, start, end, step=0.1, vertical=True):
        """The places along a line where the area starts or stops: a scan in
        `step`s, each change then narrowed down to a thousandth of a pixel."""

        def inside(value):
            return self.on(name, (fixed, value) if vertical else (value, fixed))

        changes, previous = [], None
        count = int(round((end - start) / step))
        for index in range(count + 1):
            value = start + index * step
            now = inside(value)
            if previous is not None and now != previous:
                low, high = value - step, value
                while high - low > 0.0005:
                    middle = (low + high) / 2
                    low, high = (middle, high) if inside(middle) == previous else (low, middle)
                changes.append(round((low + high) / 2, 3))
            previous = now
        return changes


def sides(report, stage, group, name, what, point_in, point_out):
    report.check(group, f"{what}: {fmt(point_in)} in, {fmt(point_out)} out", "True, False",
                 f"{stage.on(name, point_in)}, {stage.on(name, point_out)}",
                 stage.on(name, point_in) and not stage.on(name, point_out))


def wall_curve_y(x):
    # top edge of the opening: quadratic (6, 9), (164.2, 15.3), (311.85, 9)
    low, high = 0.0, 1.0
    for _ in range(60):
        t = (low + high) / 2
        value = (1 - t) ** 2 * 6 + 2 * t * (1 - t) * 164.2 + t * t * 311.85
        low, high = (t, high) if value < x else (low, t)
    t = (low + high) / 2
    return 9 + 12.6 * t * (1 - t)


def check_walls(report, stage):
    group = "walls"
    e = 0.05
    for y in (60, 150, 231):
        sides(report, stage, group, "colision", "opening left x 6", (6 - e, y), (6 + e, y))
        sides(report, stage, group, "colision", "opening right x 311.85", (311.85 + e, y), (311.85 - e, y))
    for y in (233, 350, 467):
        sides(report, stage, group, "colision", "opening left x 6", (6 - e, y), (6 + e, y))
        sides(report, stage, group, "colision", "opening right x 292.9", (292.9 + e, y), (292.9 - e, y))
    sides(report, stage, group, "colision", "step at y 232", (300, 232 + e), (300, 232 - e))
    for x in (7, 120, 280):
        sides(report, stage, group, "colision", "opening bottom y 467.8", (x, 467.8 + e), (x, 467.8 - e))
    for x in (6.5, 100, 161.6, 260.95, 311):
        y = wall_curve_y(x)
        sides(report, stage, group, "colision", f"top curve y {y:.2f}", (x, y - e), (x, y + e))
    sides(report, stage, group, "colision", "outer left x -16", (-16 + e, 240), (-16 - e, 240))
    sides(report, stage, group, "colision", "outer top y -10", (160, -10 + e), (160, -10 - e))
    sides(report, stage, group, "colision", "outer right x 342.95 (31.1 / 50.05 thick)", (342.95 - e, 240),
          (342.95 + e, 240))
    sides(report, stage, group, "colision", "outer bottom y 503.8 (36 thick)", (160, 503.8 - e), (160, 503.8 + e))
    changes = stage.edges_along("colision", track.CAR_START[0], -9.9, 503.7, 0.25)
    report.check(group, "column x 260.95: wall only above / below (top: the curve)", "10.79, 467.80", fmt(changes),
                 len(changes) == 2 and abs(changes[0] - wall_curve_y(260.95)) < 0.01 and abs(changes[1] - 467.8) < 0.01)

    # The pieces: every contour of the walls' shape that lies inside the opening.
    pieces = [contour for contour in stage.outlines("colision")
              if box_of([contour])[0] > 0 and box_of([contour])[2] < 300 and box_of([contour])[3] < 460]
    report.check(group, "wall pieces", 26, len(pieces), len(pieces) == 26)
    expected = [(7, (64.2, 367.2, 89.0, 408.3)), (6, (189.5, 284.5, 229.2, 341.5)), (2, (209.4, 397.1, 234.6, 421.2)),
                (3, (12.5, 38.6, 37.5, 57.4)), (4, (73.1, 267.4, 99.4, 295.8)), (3, (100.7, 77.8, 140.1, 100.0)),
                (1, (223.0, 79.5, 248.5, 103.4))]
    for number, (count, box) in enumerate(expected, start=1):
        members = [p for p in pieces if box[0] - 0.01 <= box_of([p])[0] and box_of([p])[2] <= box[2] + 0.01
                   and box[1] - 0.01 <= box_of([p])[1] and box_of([p])[3] <= box[3] + 0.01]
        report.check(group, f"cluster {number}: pieces", count, len(members), len(members) == count)
        if members:
            report.near(group, f"cluster {number}: box x0 y0 x1 y1", box, box_of(members))
        sizes = [(box_of([p])[2] - box_of([p])[0], box_of([p])[3] - box_of([p])[1]) for p in members]
        in_lane = [p for p in members if not all(stage.on("tierra", point) for point in densify(p, 0.25))]
        report.check(group, f"cluster {number}: pieces on the grass beside the lane", "all",
                     f"{len(members) - len(in_lane)} of {len(members)}", not in_lane)
        if number != 7:
            report.check(group, f"cluster {number}: piece sizes about 10 x 10", "9 to 11",
                         fmt((min(min(s) for s in sizes), max(max(s) for s in sizes))),
                         all(8.9 <= w <= 11.1 and 8.9 <= h <= 11.1 for w, h in sizes))


def densify(contour, spacing):
    points = []
    for i in range(len(contour)):
        a, b = contour[i], contour[(i + 1) % len(contour)]
        steps = max(1, math.ceil(math.hypot(b[0] - a[0], b[1] - a[1]) / spacing))
        points += [(a[0] + (b[0] - a[0]) * k / steps, a[1] + (b[1] - a[1]) * k / steps) for k in range(steps)]
    return points


def check_grass(report, stage):
    group = "grass"
    e = 0.05
    sides(report, stage, group, "tierra", "outer left x -7.8", (-7.8 + e, 100), (-7.8 - e, 100))
    sides(report, stage, group, "tierra", "outer right x 324.2", (324.2 - e, 240), (324.2 + e, 240))
    sides(report, stage, group, "tierra", "outer top y -4.55", (100, -4.55 + e), (100, -4.55 - e))
    sides(report, stage, group, "tierra", "outer bottom y 500.45", (100, 500.45 - e), (100, 500.45 + e))
    rows = [("right straight", 295.55, 233.5, 289.3), ("right straight", 265.0, 234.0, 288.5),
            ("left side", 127.0, 19.0, 94.7), ("left side", 200.0, 7.2, 107.3),
            ("diagonal", 250.0, 66.9, 178.1), ("diagonal", 295.55, 108.8, 215.4),
            ("diagonal back", 330.0, 30.2, 185.3), ("diagonal back", 384.0, 2.0, 62.4)]
    for what, y, left, right in rows:
        sides(report, stage, group, "tierra", f"{what} y {y}: left edge x {left}", (left - e, y), (left + e, y))
        sides(report, stage, group, "tierra", f"{what} y {y}: right edge x {right}", (right + e, y), (right - e, y))
        edges = stage.edges_along("tierra", y, left - 3, right + 3, 0.25, vertical=False)
        report.check(group, f"{what} y {y}: lane in one piece", "2 edges", f"{len(edges)} edges", len(edges) == 2)
    uppers, lowers, bottoms, bottom_ends = [], [], [], []
    for x in range(140, 231, 5):
        changes = stage.edges_along("tierra", x, -4.0, 499.0, 0.25)
        uppers.append(changes[0])
        lowers.append(changes[1])
        bottoms.append(changes[-2] if len(changes) > 3 else None)
        bottom_ends.append(changes[-1])
    report.check(group, "top straight, x 140 to 230: upper edge", "29.3 to 32.8",
                 f"{min(uppers):.2f} to {max(uppers):.2f}", 29.29 <= min(uppers) and max(uppers) <= 32.81)
    report.check(group, "top straight, x 140 to 230: lower edge", "79.6 to 80.9",
                 f"{min(lowers):.2f} to {max(lowers):.2f}", 79.59 <= min(lowers) and max(lowers) <= 80.91)
    report.check(group, "bottom straight, x 140 to 230: upper edge", "413.6 to 422.2",
                 f"{min(bottoms):.2f} to {max(bottoms):.2f}", 413.59 <= min(bottoms) and max(bottoms) <= 422.21)
    report.check(group, "bottom straight, x 140 to 230: down to the wall", "466.9",
                 f"{min(bottom_ends):.2f} to {max(bottom_ends):.2f}",
                 all(abs(value - 466.9) < 0.01 for value in bottom_ends))
    changes = stage.edges_along("tierra", track.CAR_START[0], -4.0, 499.0, 0.25)
    report.check(group, "column x 260.95: grass only above / below", "29.60, 466.90", fmt(changes),
                 len(changes) == 2 and abs(changes[0] - 29.6) < 0.01 and abs(changes[1] - 466.9) < 0.01)
    for x in (289.35, 290.0, 291.5, 292.85):
        point = (x, 295.55)
        report.check(group, f"strip beside the right straight {fmt(point)}", "tierra, not colision",
                     ", ".join(sorted(stage.areas(point))) or "none", stage.areas(point) == {"tierra"})
    for y, least in ((130.0, 45.0), (160.0, 48.0), (200.0, 48.0), (232.0, 48.0), (265.0, 48.0)):
        edges = stage.edges_along("tierra", y, 200.0, 300.0, 0.25, vertical=False)
        width = edges[-1] - edges[-2] if len(edges) >= 2 else 0.0
        report.check(group, f"right straight y {y}: width", f">= {least:.0f} px", f"{width:.2f} px", width >= least)
    corner = (103.0, 100.0)
    reach = lane_distance(stage, corner, 8.0)
    report.check(group, f"left side: the lane's inner corner near {fmt(corner)}", "<= 6 px",
                 "farther than 8 px" if reach is None else f"{reach:.2f} px", reach is not None and reach <= 6.0)


def lane_distance(stage, centre, radius, step=0.1):
    """How far the nearest point off the grass lies from `centre`, looked for
    within `radius` on a grid of `step`; None when there is none that near."""
    count = int(radius / step)
    offsets = sorted(((i * step, j * step) for i in range(-count, count + 1) for j in range(-count, count + 1)),
                     key=lambda offset: math.hypot(*offset))
    for dx, dy in offsets:
        distance = math.hypot(dx, dy)
        if distance > radius:
            break
        if not stage.on("tierra", (centre[0] + dx, centre[1] + dy)):
            return distance
    return None


def check_strips(report, stage):
    group = "strips"
    report.near(group, "control1 box", (4.82, -3.08, 134.90, 127.00), box_of(stage.outlines("control1")))
    report.near(group, "control2 box", (-18.86, 380.96, 113.35, 388.00), box_of(stage.outlines("control2")))
    for name, point in (("control1", (60.0, 50.0)), ("control1", (121.0, 115.0)), ("control2", (30.0, 384.5)),
                        ("control2", (-10.0, 384.5))):
        report.check(group, f"{name} holds {fmt(point)}", True, stage.on(name, point), stage.on(name, point))
    for name, point in (("control1", (60.0, 60.0)), ("control1", (60.0, 45.0)), ("control2", (30.0, 388.1)),
                        ("control2", (30.0, 380.9)), ("control2", (113.5, 384.5))):
        report.check(group, f"{name} leaves out {fmt(point)}", False, stage.on(name, point), not stage.on(name, point))
    colour = stage.movie.characters[stage.named["control1"]["character"]]
    shape_id = stage.movie.play(colour, 1)[1]["character"]
    fill = stage.movie.characters[shape_id]["paths"][0]["fill"]
    report.check(group, "strip fill", "#00000003", fill, fill == "#00000003")
    group = "finish"
    report.near(group, "meta box", track.FINISH_BOX, box_of(stage.outlines("meta")))
    changes = stage.edges_along("meta", track.FINISH_COLUMN_X, 250.0, 285.0, 0.1)
    expected = [value for span in track.FINISH_SPANS for value in span]
    report.check(group, "column x 260.95: bar, band, bar", fmt(expected), fmt(changes),
                 len(changes) == 6 and all(abs(a - b) < 0.01 for a, b in zip(changes, expected)))
    ahead = track.CAR_START[1] - changes[-1]
    report.check(group, "lower edge ahead of the start", "20.92", f"{ahead:.2f}", abs(ahead - 20.92) < 0.01)
    meta_shapes = stage.movie.play(stage.movie.characters[stage.named["meta"]["character"]], 1)
    # Each strip: its first contour is the child's whole rectangle.
    meta_matrix = stage.named["meta"]["matrix"]
    for depth, what, left_end in ((5, "upper bar", 234.5), (1, "band", 233.7), (3, "lower bar", 237.5)):
        entry = meta_shapes[depth]
        rectangle = stage.movie.outlines(entry["character"], compose(meta_matrix, entry["matrix"]))[0]
        (x0, y0), (x1, y1) = rectangle[0], rectangle[1]
        fall = math.degrees(math.atan2(y1 - y0, x1 - x0))
        length = math.hypot(x1 - x0, y1 - y0)
        report.check(group, f"{what}: long edges fall by", "4.26 +- 0.04 deg", f"{fall:.3f} deg",
                     abs(fall - 4.26) <= 0.04)
        report.check(group, f"{what}: length", "88.50", f"{length:.2f}", abs(length - 88.5) < 0.01)
        left = box_of([rectangle])[0]
        report.check(group, f"{what}: left end", f"about {left_end}", f"{left:.2f}", abs(left - left_end) < 0.1)
    report.check(group, "children (depth: name)", "1, 3: lien, 5",
                 ", ".join(f"{d}: {e['name']}" if e["name"] else str(d) for d, e in sorted(meta_shapes.items())),
                 sorted(meta_shapes) == [1, 3, 5] and meta_shapes[3]["name"] == "lien")


def car_outline(movie, car_matrix):
    return movie.outlines(117, car_matrix)


def check_car(report, stage):
    group = "car"
    entry = stage.named["coche"]
    box = box_of(stage.movie.outlines(entry["character"], entry["matrix"]))
    report.near(group, "getRect at the start", (252.93, 281.12, 265.33, 310.35), box)
    local = box_of(stage.movie.outlines(entry["character"], IDENTITY))
    report.near(group, "picture in the car's own coordinates", (-5.3, -18.0, 9.7, 17.55), local, 0.001)
    report.check(group, "start point in no area", "none", ", ".join(sorted(stage.areas(track.CAR_START))) or "none",
                 not stage.areas(track.CAR_START))
    first = None
    x, y = track.CAR_START
    while y > 240 and first is None:
        y -= 0.01
        if stage.areas((x, y)):
            first = (sorted(stage.areas((x, y))), track.CAR_START[1] - y)
    report.check(group, "first area straight ahead", "meta at 20.92", f"{first[0][0]} at {first[1]:.2f}",
                 first[0] == ["meta"] and abs(first[1] - 20.92) < 0.02)


def check_buttons(report, stage):
    group = "buttons"
    movie = stage.movie
    quarters = {}
    for name, box in (("bArriba", ((153.91, 214.99), (332.95, 376.45))),
                      ("bAbajo", ((154.88, 213.94), (376.46, 417.94))),
                      ("bDerecha", ((184.03, 227.50), (345.41, 406.49))),
                      ("bIzquierda", ((142.52, 184.00), (346.42, 405.50)))):
        entry = stage.named[name]
        outline = movie.outlines(entry["character"], entry["matrix"], "hit")
        quarters[name] = outline
        report.near(group, f"{name} touch area", (box[0][0], box[1][0], box[0][1], box[1][1]), box_of(outline))
    report.near(group, "arrow pad", (142.52, 332.95, 227.50, 417.94), box_of([c for q in quarters.values() for c in q]))
    for name, point in (("bArriba", (184.45, 345.0)), ("bAbajo", (184.4, 405.0)), ("bDerecha", (215.0, 375.95)),
                        ("bIzquierda", (153.0, 375.95))):
        hits = [other for other in quarters if even_odd(quarters[other], point)]
        report.check(group, f"{fmt(point)} reaches", name, ", ".join(hits), hits == [name])
    title = movie.instances(300)["empezarjuego"]
    report.near(group, "empezarjuego touch area", (69, 344, 149, 384),
                box_of(movie.outlines(title["character"], title["matrix"], "hit")))
    win = movie.instances(302)["reiniciador"]
    report.near(group, "reiniciador touch area (nested up look)", (232, 432, 312, 472),
                box_of(movie.outlines(win["character"], win["matrix"], "hit")))


TREE_DEPTH_BESIDE_MESSAGE = 131


def check_decor(report, stage):
    group = "decor"
    shown = stage.movie.play(stage.movie.main, 301)
    cones = [(216.05, 278.95), (10.9, 31.95), (123.75, 63.95), (215.85, 383.95), (208.75, 392.2), (110.65, 65.55),
             (66.15, 379.2), (85.2, 265.95), (100, 74)]
    trees = [(218.15, 10.55), (288, 166.85), (75.35, 203.95), (49.5, 301.15), (103.15, 6.7), (17, -54.9),
             (281, 206.45), (281, 249.9), (62, 188.15), (62, 294.1), (2.75, -32.7), (278.7, 310.35),
             (278.7, 348.35), (170.75, 249), (278.7, 376.45), (204.95, 325.1), (201.45, 207.25),
             (197.05, 235.55), (184.05, 241.9)]
    for what, first_depth, corners, size in (("cone", 81, cones, (96 * 0.186783, 150 * 0.186783)),
                                             ("tree", 99, trees, (38.0, 86.85))):
        misplaced = []
        for index, corner in enumerate(corners):
            entry = shown.get(first_depth + 2 * index)
            box = box_of(stage.movie.outlines(entry["character"], entry["matrix"], "up")) if entry else None
            wanted = (corner[0], corner[1], corner[0] + size[0], corner[1] + size[1])
            if box is None or any(abs(a - b) > 0.001 for a, b in zip(box, wanted)):
                misplaced.append(first_depth + 2 * index)
        report.check(group, f"{what}s: pictures of {size[0]:.2f} x {size[1]:.2f} at their top-left corners",
                     f"{len(corners)} placed", f"{len(corners) - len(misplaced)} placed", not misplaced)
    # The tree just right of the clock's time-out message: its picture leaves the
    # ends of the message's two lines clear (the red box reaches x 222.65).
    tree = shown[TREE_DEPTH_BESIDE_MESSAGE]
    covered = [(x, y) for x in (202.0, 206.0, 210.0, 214.0, 217.5) for y in (208.0, 212.0, 216.0, 220.0, 224.0, 228.0)
               if stage.movie.hit(tree["character"], tree["matrix"], (x, y), "up")]
    report.check(group, "tree at (201.45, 207.25): over the message's line ends", "nothing",
                 ", ".join(fmt(point) for point in covered[:3]) or "nothing", not covered)


# ---------------------------------------------------------------------------
# Laps


def check_lap_line(report, stage):
    group = "lap line"
    points = track.lap_points(0.5)
    walls = [p for p in points if stage.on("colision", p)]
    grass = [p for p in points if stage.on("tierra", p)]
    report.check(group, "points on walls", 0, len(walls), not walls)
    report.check(group, "points on grass", 0, len(grass), not grass)
    order = entered(stage, points)
    report.check(group, "areas met", "meta, control1, control2, meta", ", ".join(order),
                 order == ["meta", "control1", "control2", "meta"])
    walls_outline = [c for c in stage.outlines("colision")]
    nearest = min(min(segment_distance(p, c[i], c[(i + 1) % len(c)]) for c in walls_outline for i in range(len(c)))
                  for p in points[::4])
    report.check(group, "room to the nearest wall", ">= 12 px", f"{nearest:.1f} px", nearest >= 12)


def entered(stage, points):
    order, previous = [], set()
    for point in points:
        now = stage.areas(point) & {"meta", "control1", "control2"}
        for name in sorted(now - previous):
            if not order or order[-1] != name:  # the gaps between the finish line's strips
                order.append(name)
        previous = now
    return order


def twips(value):
    return math.trunc(value * 20) / 20


class Car:
    """The car as the game moves it."""

    def __init__(self, stage):
        self.stage = stage
        self.movie = stage.movie
        entry = stage.named["coche"]
        self.character = entry["character"]
        self.matrix = list(entry["matrix"])
        self.local = [point for contour in self.movie.outlines(self.character, IDENTITY) for point in contour]
        self.speed = 0.0

    def rotation(self):
        return math.degrees(math.atan2(self.matrix[1], self.matrix[0]))

    def position(self):
        return (self.matrix[4], self.matrix[5])

    def bounds(self):
        points = [apply(self.matrix, point) for point in self.local]
        xs, ys = [p[0] for p in points], [p[1] for p in points]
        return min(xs), min(ys), max(xs), max(ys)

    def turn(self, degrees):
        x0, y0, x1, y1 = self.bounds()
        cx, cy = x0 + (x1 - x0) / 2, y0 + (y1 - y0) / 2
        a, b, c, d, tx, ty = self.matrix
        tx, ty = tx - cx, ty - cy
        q = degrees * (math.pi / 180)
        cos_q, sin_q = math.cos(q), math.sin(q)
        self.matrix = [a * cos_q - b * sin_q, a * sin_q + b * cos_q, c * cos_q - d * sin_q, c * sin_q + d * cos_q,
                       twips(tx * cos_q - ty * sin_q + cx), twips(tx * sin_q + ty * cos_q + cy)]

    def controls(self, command):
        if self.speed != 0:
            if command == 39:
                self.turn(6)
            if command == 37:
                self.turn(-6)
        if command == 38:
            self.speed += 1
        if command == 40:
            if self.speed > 5:
                self.speed = 5
            if 0 < self.speed <= 5:
                self.speed -= 1
            if self.speed < -5:
                self.speed = -5
            if -5 <= self.speed <= 0:
                self.speed -= 1

    def move(self):
        """One frame of the track rules; returns the areas that held the car."""
        angle = self.rotation() * 0.017453
        self.matrix[4] = twips(self.matrix[4] + math.sin(angle) * -self.speed)
        self.matrix[5] = twips(self.matrix[5] + math.cos(angle) * self.speed)
        areas = self.stage.areas(self.position())
        if "colision" in areas:
            self.matrix[4] = twips(self.matrix[4] + 2 * math.sin(angle) * self.speed)
            self.matrix[5] = twips(self.matrix[5] + 2 * math.cos(angle) * -self.speed)
            self.speed = 0
            areas = {"colision"} | self.stage.areas(self.position())
        if "tierra" in areas:
            self.speed = max(-1, min(1, self.speed))
        return areas


def direction(start, end):
    return (end[0] - start[0], end[1] - start[1])


def drive(stage, cruise=4, lookahead=26.0, limit=24 * 40):
    """Steers along the lap line; returns the commands of every frame and what
    happened."""
    car = Car(stage)
    line = track.lap_points(1.0)
    progress = 0
    commands, log = [], {"walls": 0, "dirt": 0, "order": [], "win": None}
    controlpaso, counter, previous = 0, 0, set()
    for frame in range(1, limit + 1):
        position = car.position()
        window = line[progress:progress + 60]
        nearest = min(range(len(window)), key=lambda i: math.dist(window[i], position))
        progress += nearest
        target = line[min(progress + int(lookahead), len(line) - 1)]
        heading = math.radians(car.rotation())
        facing = (-math.sin(heading), math.cos(heading))
        wanted = (target[0] - position[0], target[1] - position[1])
        error = math.degrees(math.atan2(facing[0] * wanted[1] - facing[1] * wanted[0],
                                        facing[0] * wanted[0] + facing[1] * wanted[1]))
        # Slow down before the sharp turns, as a driver would.
        near, far = line[min(progress + 15, len(line) - 1)], line[min(progress + 45, len(line) - 1)]
        bend = abs(math.degrees(math.atan2(*reversed(direction(position, near))) -
                                math.atan2(*reversed(direction(near, far)))))
        bend = min(bend, 360 - bend)
        wanted_speed = 3 if bend > 50 else cruise
        if car.speed != 0 and abs(error) > 3.5:
            command = 39 if error > 0 else 37
        elif car.speed < wanted_speed:
            command = 38
        elif car.speed > wanted_speed:
            command = 40
        else:
            command = 0
        commands.append(command)
        car.controls(command)
        areas = car.move()
        if "colision" in areas:
            log["walls"] += 1
        if "tierra" in areas:
            log["dirt"] += 1
        for name in sorted((areas & {"meta", "control1", "control2"}) - previous):
            if not log["order"] or log["order"][-1] != name:  # the gaps between the finish line's strips
                log["order"].append(name)
        previous = areas & {"meta", "control1", "control2"}
        if "control1" in areas and controlpaso == 0:
            controlpaso = 1
        if "control2" in areas and controlpaso == 1:
            controlpaso = 2
        if "meta" in areas:
            if controlpaso == 2 and counter < 30:
                log["win"] = frame
                break
            controlpaso, counter = 0, 0
        if frame % 24 == 0:
            counter += 1
    return commands, log


def check_drive(report, stage):
    group = "drive"
    commands, log = drive(stage)
    report.check(group, "areas met", "meta, control1, control2, meta", ", ".join(log["order"]),
                 log["order"] == ["meta", "control1", "control2", "meta"])
    report.check(group, "frames touching a wall", 0, log["walls"], log["walls"] == 0)
    report.check(group, "frames on the grass", 0, log["dirt"], log["dirt"] == 0)
    seconds = None if log["win"] is None else log["win"] / 24
    report.check(group, "win, within 30 s", "yes", "no" if seconds is None else f"frame {log['win']} ({seconds:.1f} s)",
                 seconds is not None and seconds < 30)
    return commands


# Touch points inside each arrow's quarter.
TOUCHES = {38: ("bArriba", (184.45, 345.0)), 40: ("bAbajo", (184.4, 405.0)), 39: ("bDerecha", (215.0, 375.95)),
           37: ("bIzquierda", (153.0, 375.95))}
PLAY_LOOP = 300


def input_script(commands):
    """The lap as touches: the play button after loop 300 enters the game screen,
    whose first frame runs in loop 301; a command in force in frame k (loop
    300 + k) is pressed after loop 299 + k."""
    lines = ["# Title screen: the play button.", f"{PLAY_LOOP} down 109 364", f"{PLAY_LOOP} up 109 364",
             "# A lap: one arrow held at a time, released over itself."]
    held = 0
    for frame, command in enumerate(commands, start=1):
        if command == held:
            continue
        loop = PLAY_LOOP + frame - 1
        if held:
            lines.append(f"{loop} up {TOUCHES[held][1][0]} {TOUCHES[held][1][1]}")
        if command:
            lines.append(f"{loop} down {TOUCHES[command][1][0]} {TOUCHES[command][1][1]}")
        held = command
    return "\n".join(lines) + "\n", PLAY_LOOP + len(commands)


def check_runner(report, runner, movie_path, script, last_loop):
    group = "runner"
    with tempfile.TemporaryDirectory() as folder:
        inputs = os.path.join(folder, "lap.txt")
        trace = os.path.join(folder, "trace.jsonl")
        with open(inputs, "w", encoding="utf-8") as handle:
            handle.write(script)
        try:
            result = subprocess.run([runner, "--headless", "--frames", str(last_loop + 2), "--input", inputs,
                                     "--trace", trace, "--content", movie_path], capture_output=True, text=True,
                                    check=False)
        except OSError as error:
            report.check(group, "headless run", "status 0", f"cannot run {runner}: {error.strerror}", False)
            return
        if result.returncode != 0:
            report.check(group, "headless run", "status 0", f"status {result.returncode}: {result.stderr.strip()}",
                         False)
            return
        with open(trace, encoding="utf-8") as handle:
            loops = [json.loads(line) for line in handle]
    won = next((entry["loop"] for entry in loops if entry["main_frame"] == 302), None)
    crashes = sum(entry["sounds"].count("crash_sound") for entry in loops)
    report.check(group, "the lap's input script reaches the win screen", f"loop {last_loop}",
                 "never" if won is None else f"loop {won}", won == last_loop)
    report.check(group, "crash sounds on the way", 0, crashes, crashes == 0)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--movie", default=DEFAULT_MOVIE)
    parser.add_argument("--inputs", help="write the driven lap as an input script here")
    parser.add_argument("--runner", help="the tambelorina program, to play the lap with the headless runner")
    options = parser.parse_args()
    with open(options.movie, encoding="utf-8") as handle:
        movie = Movie(json.load(handle))
    stage = Stage(movie)
    report = Report()
    check_walls(report, stage)
    check_grass(report, stage)
    check_strips(report, stage)
    check_car(report, stage)
    check_buttons(report, stage)
    check_decor(report, stage)
    check_lap_line(report, stage)
    commands = check_drive(report, stage)
    script, last_loop = input_script(commands)
    if options.inputs:
        with open(options.inputs, "w", encoding="utf-8") as handle:
            handle.write(script)
    if options.runner:
        check_runner(report, options.runner, options.movie, script, last_loop)
    sys.exit(0 if report.print() else 1)


if __name__ == "__main__":
    main()
