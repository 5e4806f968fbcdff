#!/usr/bin/env python3
"""Draws chosen main-timeline frames of the intro to PNG files, and checks the
intro's data for the mistakes that the movie loader would reject, so that the
artwork can be judged before the player exists.

    python3 tools/make_movie/intro_preview.py OUT_DIR FRAME [FRAME...] [--scale S]

Drawing goes through the system's Cairo library (loaded with ctypes), the same
library the player's renderer uses. Texts are drawn with the fonts named in
STAND_INS. Clips play as the game has them: the loader cog loops its 25 frames,
the slogan clip jumps from its frame 125 back to 76. Exits with status 1 and a
list of problems when the check fails, with status 2 when Cairo can't be loaded.
"""

import argparse
import ctypes
import ctypes.util
import pathlib
import re
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

import intro  # noqa: E402

STAND_INS = {"Balloon Bd BT": ("Comic Neue", 1), "Balloon XBd BT": ("Comic Neue", 1)}

INTRO_MAIN_DEPTHS = {1, 3} | set(range(11, 51)) | {53, 138, 140, 142, 144}


class CairoMatrix(ctypes.Structure):
    _fields_ = [(name, ctypes.c_double) for name in ("xx", "yx", "xy", "yy", "x0", "y0")]


def load_cairo():
    name = ctypes.util.find_library("cairo")
    if not name:
        print("intro_preview: the Cairo library is not installed", file=sys.stderr)
        sys.exit(2)
    lib = ctypes.CDLL(name)
    p, d, i, s = ctypes.c_void_p, ctypes.c_double, ctypes.c_int, ctypes.c_char_p
    signatures = {
        "cairo_image_surface_create": (p, [i, i, i]),
        "cairo_create": (p, [p]),
        "cairo_destroy": (None, [p]),
        "cairo_surface_destroy": (None, [p]),
        "cairo_surface_write_to_png": (i, [p, s]),
        "cairo_scale": (None, [p, d, d]),
        "cairo_transform": (None, [p, ctypes.POINTER(CairoMatrix)]),
        "cairo_save": (None, [p]),
        "cairo_restore": (None, [p]),
        "cairo_set_source_rgba": (None, [p, d, d, d, d]),
        "cairo_set_source": (None, [p, p]),
        "cairo_paint": (None, [p]),
        "cairo_new_path": (None, [p]),
        "cairo_move_to": (None, [p, d, d]),
        "cairo_line_to": (None, [p, d, d]),
        "cairo_curve_to": (None, [p, d, d, d, d, d, d]),
        "cairo_close_path": (None, [p]),
        "cairo_set_fill_rule": (None, [p, i]),
        "cairo_fill_preserve": (None, [p]),
        "cairo_fill": (None, [p]),
        "cairo_stroke": (None, [p]),
        "cairo_set_line_width": (None, [p, d]),
        "cairo_clip": (None, [p]),
        "cairo_pattern_create_linear": (p, [d, d, d, d]),
        "cairo_pattern_create_radial": (p, [d, d, d, d, d, d]),
        "cairo_pattern_add_color_stop_rgba": (None, [p, d, d, d, d, d]),
        "cairo_pattern_destroy": (None, [p]),
        "cairo_select_font_face": (None, [p, s, i, i]),
        "cairo_set_font_size": (None, [p, d]),
        "cairo_show_text": (None, [p, s]),
    }
    for function, (result, arguments) in signatures.items():
        getattr(lib, function).restype = result
        getattr(lib, function).argtypes = arguments
    return lib


def colour(text):
    value = text.lstrip("#")
    alpha = int(value[6:8], 16) / 255 if len(value) == 8 else 1.0
    return int(value[0:2], 16) / 255, int(value[2:4], 16) / 255, int(value[4:6], 16) / 255, alpha


def tokens(d):
    return re.findall(r"[MLQZ]|-?[0-9]*\.?[0-9]+(?:e-?[0-9]+)?", d)


def trace_path(cairo, cr, d):
    items = tokens(d)
    position = 0
    current = (0.0, 0.0)
    cairo.cairo_new_path(cr)
    while position < len(items):
        command = items[position]
        position += 1
        if command == "Z":
            cairo.cairo_close_path(cr)
            continue
        count = 4 if command == "Q" else 2
        values = [float(v) for v in items[position: position + count]]
        position += count
        if command == "M":
            cairo.cairo_move_to(cr, *values)
            current = tuple(values)
        elif command == "L":
            cairo.cairo_line_to(cr, *values)
            current = tuple(values)
        else:
            cx, cy, x, y = values
            x0, y0 = current
            cairo.cairo_curve_to(cr, x0 + 2 / 3 * (cx - x0), y0 + 2 / 3 * (cy - y0),
                                 x + 2 / 3 * (cx - x), y + 2 / 3 * (cy - y), x, y)
            current = (x, y)


def set_fill(cairo, cr, fill, alpha):
    if isinstance(fill, str):
        r, g, b, a = colour(fill)
        cairo.cairo_set_source_rgba(cr, r, g, b, a * alpha)
        return None
    if "linear" in fill:
        gradient = fill["linear"]
        pattern = cairo.cairo_pattern_create_linear(*gradient["from"], *gradient["to"])
    else:
        gradient = fill["radial"]
        cx, cy = gradient["center"]
        pattern = cairo.cairo_pattern_create_radial(cx, cy, 0.0, cx, cy, gradient["radius"])
    for ratio, text in gradient["stops"]:
        r, g, b, a = colour(text)
        cairo.cairo_pattern_add_color_stop_rgba(pattern, ratio, r, g, b, a * alpha)
    cairo.cairo_set_source(cr, pattern)
    return pattern


def apply_matrix(cairo, cr, matrix):
    a, b, c, d, tx, ty = matrix
    cairo.cairo_transform(cr, ctypes.byref(CairoMatrix(a, b, c, d, tx, ty)))


def tag_matrix(tag):
    if "matrix" in tag:
        return list(tag["matrix"])
    if "at" in tag:
        return [1, 0, 0, 1, tag["at"][0], tag["at"][1]]
    return [1, 0, 0, 1, 0, 0]


def apply_tags(display, tags, frame):
    for tag in tags:
        if "place" in tag:
            display[tag["depth"]] = {"character": tag["place"], "matrix": tag_matrix(tag),
                                     "alpha": tag.get("alpha", 1.0), "clipDepth": tag.get("clipDepth"),
                                     "born": frame}
        elif "modify" in tag:
            item = display.get(tag["modify"])
            if item is None:
                continue
            if "matrix" in tag or "at" in tag:
                item["matrix"] = tag_matrix(tag)
            for key in ("alpha", "clipDepth"):
                if key in tag:
                    item[key] = tag[key]
        elif "remove" in tag:
            display.pop(tag["remove"], None)


def display_at(timeline_frames, frame):
    display = {}
    for number in sorted(timeline_frames):
        if number > frame:
            break
        apply_tags(display, timeline_frames[number], number)
    return display


def clip_frame(character_id, age, frame_count):
    """The frame a clip shows `age` frames after it was placed."""
    frame = age + 1
    if character_id == intro.SLOGAN_CLIP and frame >= 125:
        return 76 + (frame - 125) % 49
    return (frame - 1) % frame_count + 1


class Painter:
    def __init__(self, cairo, cr, characters):
        self.cairo = cairo
        self.cr = cr
        self.characters = characters
        self.clip_frames = {}
        for character in characters.values():
            if character["type"] == "clip":
                self.clip_frames[character["id"]] = {
                    entry["frame"]: entry.get("tags", []) for entry in character["frames"]}

    def draw_display(self, display, now):
        masks = []
        for depth in sorted(display):
            item = display[depth]
            if item.get("clipDepth"):
                masks.append((depth, item))
                continue
            active = [mask for mask_depth, mask in masks if mask_depth < depth <= mask["clipDepth"]]
            self.cairo.cairo_save(self.cr)
            for mask in active:
                self.clip_to(mask)
            self.draw_item(item, now)
            self.cairo.cairo_restore(self.cr)

    def clip_to(self, mask):
        cairo, cr = self.cairo, self.cr
        cairo.cairo_save(cr)
        apply_matrix(cairo, cr, mask["matrix"])
        character = self.characters[mask["character"]]
        d = " ".join(path["d"] for path in character["paths"])
        trace_path(cairo, cr, d)
        cairo.cairo_restore(cr)
        cairo.cairo_set_fill_rule(cr, 0)
        cairo.cairo_clip(cr)

    def draw_item(self, item, now, alpha=1.0):
        cairo, cr = self.cairo, self.cr
        cairo.cairo_save(cr)
        apply_matrix(cairo, cr, item["matrix"])
        alpha *= item["alpha"]
        character = self.characters[item["character"]]
        kind = character["type"]
        if kind == "shape":
            self.draw_shape(character, alpha)
        elif kind == "text":
            self.draw_text(character, alpha)
        elif kind == "clip":
            frame = clip_frame(character["id"], now - item["born"], character["frameCount"])
            inner = display_at(self.clip_frames[character["id"]], frame)
            for child in inner.values():
                child["alpha"] *= alpha
            self.draw_display(inner, now)
        cairo.cairo_restore(cr)

    def draw_shape(self, character, alpha):
        cairo, cr = self.cairo, self.cr
        for path in character["paths"]:
            trace_path(cairo, cr, path["d"])
            if "fill" in path:
                pattern = set_fill(cairo, cr, path["fill"], alpha)
                cairo.cairo_set_fill_rule(cr, 1)
                cairo.cairo_fill_preserve(cr)
                if pattern:
                    cairo.cairo_pattern_destroy(pattern)
            if "line" in path:
                set_fill(cairo, cr, path["line"]["color"], alpha)
                cairo.cairo_set_line_width(cr, path["line"]["width"])
                cairo.cairo_stroke(cr)
            cairo.cairo_new_path(cr)

    def draw_text(self, character, alpha):
        cairo, cr = self.cairo, self.cr
        for run in character["runs"]:
            family, weight = STAND_INS.get(run["font"], ("Sans", 0))
            cairo.cairo_select_font_face(cr, family.encode(), 0, weight)
            cairo.cairo_set_font_size(cr, run["size"])
            r, g, b, a = colour(run["color"])
            cairo.cairo_set_source_rgba(cr, r, g, b, a * alpha)
            cairo.cairo_move_to(cr, run["x"], run["baseline"])
            cairo.cairo_show_text(cr, run["text"].encode())


def render(characters, main, frame, path, scale):
    cairo = load_cairo()
    surface = cairo.cairo_image_surface_create(0, int(320 * scale), int(480 * scale))
    cr = cairo.cairo_create(surface)
    cairo.cairo_scale(cr, scale, scale)
    cairo.cairo_set_source_rgba(cr, 1, 1, 1, 1)
    cairo.cairo_paint(cr)
    painter = Painter(cairo, cr, characters)
    painter.draw_display(display_at(main, frame), frame)
    cairo.cairo_surface_write_to_png(surface, str(path).encode())
    cairo.cairo_destroy(cr)
    cairo.cairo_surface_destroy(surface)


# ---------------------------------------------------------------------------
# Checks


def check(characters_list, main):
    problems = []
    characters = {}
    for character in characters_list:
        if character["id"] in characters:
            problems.append(f"character {character['id']} defined twice")
        characters[character["id"]] = character
    owned = (set(range(1, 61)) - {39, 42, 47}) | set(range(200, 300))
    for cid in characters:
        if cid not in owned:
            problems.append(f"character id {cid} is not ours")
    known = set(characters) | {39, 42}

    def check_tags(where, tags, depths=None):
        for tag in tags:
            for key in ("alpha",):
                if key in tag and not 0 <= tag[key] <= 1:
                    problems.append(f"{where}: alpha {tag[key]} out of range")
            if "place" in tag and tag["place"] not in known:
                problems.append(f"{where}: places unknown character {tag['place']}")
            if "sound" in tag and tag["sound"] not in (39, 42):
                problems.append(f"{where}: unknown sound {tag['sound']}")
            depth = tag.get("depth", tag.get("modify", tag.get("remove")))
            if depths is not None and depth is not None and depth not in depths:
                problems.append(f"{where}: depth {depth} is not the intro's")
            if "matrix" in tag and "at" in tag:
                problems.append(f"{where}: both matrix and at")
            if "link" in tag or "label" in tag:
                problems.append(f"{where}: links and labels are not ours")
            allowed = {"place", "depth", "name", "matrix", "at", "alpha", "clipDepth", "modify", "remove",
                       "sound"}
            if set(tag) - allowed:
                problems.append(f"{where}: unknown keys {sorted(set(tag) - allowed)}")

    for number, tags in main.items():
        if not 1 <= number <= 300:
            problems.append(f"main frame {number} is outside 1..300")
        check_tags(f"main frame {number}", tags, INTRO_MAIN_DEPTHS)
    for character in characters.values():
        if character["type"] == "clip":
            numbers = [entry["frame"] for entry in character["frames"]]
            if numbers != sorted(set(numbers)) or (numbers and numbers[-1] > character["frameCount"]):
                problems.append(f"clip {character['id']}: frames out of order or past frameCount")
            for entry in character["frames"]:
                check_tags(f"clip {character['id']} frame {entry['frame']}", entry.get("tags", []))
        if character["type"] == "shape":
            for index, path in enumerate(character["paths"]):
                if re.search(r"[^MLQZ0-9 .\-e]", path["d"]):
                    problems.append(f"shape {character['id']} path {index}: unexpected text in d")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("out_dir", type=pathlib.Path)
    parser.add_argument("frames", type=int, nargs="*")
    parser.add_argument("--scale", type=float, default=1.0)
    options = parser.parse_args()
    characters_list = intro.characters()
    main_frames = intro.main_frames()
    problems = check(characters_list, main_frames)
    for problem in problems:
        print(problem, file=sys.stderr)
    characters = {character["id"]: character for character in characters_list}
    options.out_dir.mkdir(parents=True, exist_ok=True)
    for frame in options.frames:
        render(characters, main_frames, frame, options.out_dir / f"intro_{frame:03d}.png", options.scale)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
