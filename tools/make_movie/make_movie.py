#!/usr/bin/env python3
"""Writes content/movie.json: the stage, the fonts, every character, the main
timeline and the links of characters to the game's classes.

The intro (frames 1 to 300 on the intro's own depths, with its characters) comes
from intro.py; this program adds the links, the label "transicion", the title
screen's objects, the game screen, the win screen and all their characters, and
merges both into one main timeline: on each frame the links first, then the
intro's tags, then the rest.

    python3 tools/make_movie/make_movie.py [--output PATH]
"""

import argparse
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import pictures  # noqa: E402
import track  # noqa: E402
from fonts import FontSet, spaced_runs  # noqa: E402
from shapes import flatten, path, rectangle, shape, smooth_closed, translated  # noqa: E402

try:
    import intro  # noqa: E402
except ImportError:
    intro = None

REPOSITORY = os.path.dirname(os.path.dirname(HERE))
DEFAULT_OUTPUT = os.path.join(REPOSITORY, "content", "movie.json")

MOVIE_BYTES = 743843
FRAME_COUNT = 302

# ---------------------------------------------------------------------------
# Character ids

INTRO_SOUND_1, INTRO_SOUND_2, CRASH_SOUND = 39, 42, 73
WHITE_BOX, RED_BOX = 61, 64
PLAY_LABEL_UP, PLAY_LABEL_OVER, PLAY_LABEL_DOWN, PLAY_BUTTON = 63, 65, 66, 67
INSTRUCTIONS, CREDITS_TITLE = 68, 69
SOUND_WORD_1, SOUND_WORD_2, SOUND_CLIP = 71, 72, 74
WALL_SHAPE, WALLS = 83, 84
ASPHALT_SHAPE, ASPHALT = 86, 87
GRASS_SHAPE, GRASS = 88, 89
FINISH_BAND, FINISH_BAR, FINISH_LINE = 91, 93, 94
CHECKPOINT_SHAPE, CHECKPOINT = 95, 96
CLOCK_WHITE, CLOCK_RED, CLOCK_RIM, TIMEOUT_RECT, TIMEOUT_BOX = 97, 98, 99, 100, 101
TIMEOUT_MESSAGE, CLOCK = 107, 112
CLOCK_SECTORS = list(range(150, 174))  # frame n shows CLOCK_SECTORS[n - 1]
COUNTER = 113
CAR_PICTURE, CAR_BODY, CAR = 115, 116, 117
CONE_PICTURE, CONE = 119, 120
TREE_PICTURE, TREE = 122, 123
TITLE_CAPTION = 124
ARROW_BUTTONS = {  # button: (up look, white look, arrow)
    128: (125, 126, 127), 132: (129, 130, 131), 136: (133, 134, 135), 140: (137, 138, 139),
}
WIN_BACKGROUND, CREDITS_WIN, WIN_TEXT = 142, 143, 144
RESTART_LABEL_UP, RESTART_LABEL_OVER, CREDITS_HIDDEN, RESTART_INNER, RESTART_BUTTON = 145, 146, 147, 148, 149

# Depths and places on the main timeline.
CONE_CORNERS = [(216.05, 278.95), (10.9, 31.95), (123.75, 63.95), (215.85, 383.95), (208.75, 392.2),
                (110.65, 65.55), (66.15, 379.2), (85.2, 265.95), (100, 74)]
TREE_CORNERS = [(218.15, 10.55), (288, 166.85), (75.35, 203.95), (49.5, 301.15), (103.15, 6.7), (17, -54.9),
                (281, 206.45), (281, 249.9), (62, 188.15), (62, 294.1), (2.75, -32.7), (278.7, 310.35),
                (278.7, 348.35), (170.75, 249), (278.7, 376.45), (204.95, 325.1), (201.45, 207.25),
                (197.05, 235.55), (184.05, 241.9)]
CONE_DEPTHS = list(range(81, 98, 2))
TREE_DEPTHS = list(range(99, 136, 2))
CONE_SCALE = 0.186783
ARROW_SCALE = (0.496506, 0.496658)
# name, character, depth, position, side, stage box of the quarter (x, y)
ARROWS = [
    ("bArriba", 128, 146, (184.45, 354.7), "up", ((153.91, 214.99), (332.95, 376.45))),
    ("bAbajo", 132, 149, (184.4, 397.2), "down", ((154.88, 213.94), (376.46, 417.94))),
    ("bDerecha", 136, 152, (205.75, 375.95), "right", ((184.03, 227.50), (345.41, 406.49))),
    ("bIzquierda", 140, 155, (163.25, 375.95), "left", ((142.52, 184.00), (346.42, 405.50))),
]

RESTART_LABEL_TRACKING = 1.56  # pixels between the restart label's glyphs

INTRO_DEPTHS = {1, 3, 53} | set(range(11, 51)) | set(range(138, 145))
CREDITS_URL = "https://brastolune.example/"

# ---------------------------------------------------------------------------
# Small builders


def rounded(value, places=4):
    result = round(value, places)
    return 0 if result == 0 else (int(result) if result == int(result) else result)


def matrix(values, places=6):
    a, b, c, d, tx, ty = values
    return [rounded(a, places), rounded(b, places), rounded(c, places), rounded(d, places), rounded(tx), rounded(ty)]


def place(character, depth, at=None, name=None, transform=None, alpha=None):
    tag = {"place": character, "depth": depth}
    if name:
        tag["name"] = name
    if transform is not None:
        tag["matrix"] = matrix(transform)
    elif at is not None and (at[0], at[1]) != (0, 0):
        tag["at"] = [rounded(at[0]), rounded(at[1])]
    if alpha is not None:
        tag["alpha"] = alpha
    return tag


def clip(character_id, name, frame_count, frames):
    """A clip from {frame: tags} or {frame: (label, tags)}."""
    listed = []
    for number in sorted(frames):
        entry = frames[number]
        label, tags = entry if isinstance(entry, tuple) else (None, entry)
        frame = {"frame": number}
        if label:
            frame["label"] = label
        if tags:
            frame["tags"] = tags
        listed.append(frame)
    return {"id": character_id, "type": "clip", "name": name, "frameCount": frame_count, "frames": listed}


def holder(character_id, name, inner, transform=None):
    """A one-frame clip that shows one character."""
    return clip(character_id, name, 1, {1: [place(inner, 1, transform=transform)]})


def record(character, depth, states, at=None, transform=None):
    entry = {"character": character, "depth": depth, "states": states}
    if transform is not None:
        entry["matrix"] = matrix(transform)
    elif at is not None:
        entry["matrix"] = matrix((1, 0, 0, 1, at[0], at[1]))
    return entry


def button(character_id, name, records):
    return {"id": character_id, "type": "button", "name": name, "records": records}


def edit_text(character_id, name, font, size, hue, box, paragraphs, multiline=False, word_wrap=False,
              selectable=True):
    x0, y0, x1, y1 = box
    return {"id": character_id, "type": "edittext", "name": name, "font": font, "size": size, "color": hue,
            "box": [rounded(x0), rounded(y0), rounded(x1 - x0), rounded(y1 - y0)], "align": "center",
            "leading": 2, "multiline": multiline, "wordWrap": word_wrap, "selectable": selectable,
            "readOnly": True, "paragraphs": paragraphs}


def sound(character_id, name, rate, channels, samples):
    return {"id": character_id, "type": "sound", "name": name, "soundName": name, "file": f"sounds/{name}.mp3",
            "rate": rate, "channels": channels, "samples": samples}


def moved(contours, offset):
    return [translated(contour, offset[0], offset[1]) for contour in contours]


# ---------------------------------------------------------------------------
# Characters


def sounds():
    return [sound(INTRO_SOUND_1, "intro_sound_1", 44100, 2, 144000),
            sound(INTRO_SOUND_2, "intro_sound_2", 44100, 2, 258048),
            sound(CRASH_SOUND, "crash_sound", 22050, 1, 28224)]


def credits_text(character_id):
    lines = [{"text": "juego desarrollado por", "url": CREDITS_URL, "target": "_blank"},
             {"text": "brastolune", "url": CREDITS_URL, "target": "_blank"}]
    return edit_text(character_id, "credits_text", "Balloon Bd BT", 14, "#FFFFFF", (-10.65, -2, 145.65, 41.3), lines,
                     multiline=True, selectable=False)


def texts(fonts):
    heavy = "Balloon XBd BT"

    def run(size, hue, x, baseline, text, font=heavy):
        return {"font": font, "size": size, "color": hue, "x": x, "baseline": baseline, "text": text}

    def restart_label(hue):
        # From its place 3 px inside the box's left edge, the word spreads to end
        # as far inside the right edge as it starts inside the left one.
        return spaced_runs(fonts.metrics[heavy], heavy, 17, hue, 0, 16, "reiniciar", RESTART_LABEL_TRACKING)

    # Button labels stay inside their 80 x 40 box, so that the touch area is the box.
    play_box = (-40 + 36.95, -20 + 12.4, 40 + 36.95, 20 + 12.4)
    restart_box = (-40 + 36.95, -20 + 10.4, 40 + 36.95, 20 + 10.4)
    characters = [
        fonts.static_text(PLAY_LABEL_UP, "play_label", [run(20, "#9C2D2B", 9, 19, "JUGAR")], play_box),
        fonts.static_text(PLAY_LABEL_OVER, "play_label_over", [run(20, "#FFFFFF", 9, 19, "JUGAR")], play_box),
        fonts.static_text(PLAY_LABEL_DOWN, "play_label_down", [run(20, "#FFFFFF", 9, 19, "JUGAR")], play_box),
        fonts.static_text(INSTRUCTIONS, "instructions_text", [
            run(14, "#9E2E2C", 19, 13, "Completa el circuito en "),
            run(14, "#9E2E2C", 14, 32, "menos de 30 segundos. El "),
            run(14, "#9E2E2C", 23, 50, "coche solo gira si está "),
            run(14, "#9E2E2C", 60, 69, "avanzando."),
        ]),
        fonts.static_text(WIN_TEXT, "win_text", [run(30, "#9E2E2C", 14, 28, "Lo lograste")]),
        fonts.static_text(RESTART_LABEL_UP, "restart_label", restart_label("#9C2D2B"), restart_box),
        fonts.static_text(RESTART_LABEL_OVER, "restart_label_over", restart_label("#FFFFFF"), restart_box),
    ]
    # The word on the sound clip spans 140 pixels from x 0.25, off the stage.
    for character_id in (SOUND_WORD_1, SOUND_WORD_2):
        word = fonts.static_text(character_id, "sound_word", [run(40, "#FCD7C6", 0, 36, "sonidos", "Bauhaus 93")])
        word["bounds"][0], word["bounds"][2] = 0.25, 140
        characters.append(word)
    characters += [
        credits_text(CREDITS_TITLE), credits_text(CREDITS_WIN), credits_text(CREDITS_HIDDEN),
        edit_text(TIMEOUT_MESSAGE, "timeout_message", heavy, 17, "#FFFFFF", (-2, -2, 136.7, 45.25),
                  [{"text": "pase por meta "}, {"text": "para reiniciar"}], multiline=True, word_wrap=True),
        edit_text(COUNTER, "caja_contador", heavy, 48, "#333333", (-2, -2, 90, 59.75), [{"text": ""}]),
        edit_text(TITLE_CAPTION, "title_caption", heavy, 17, "#FFFFFF", (-2, -2, 99.95, 29.05),
                  [{"text": "tambelorina"}], multiline=True, word_wrap=True),
    ]
    return characters


def buttons():
    play_label_at = (-36.95, -12.4)
    restart_label_at = (-36.95, -10.4)
    characters = [
        shape(WHITE_BOX, "white_box", pictures.white_box()),
        shape(RED_BOX, "red_box", pictures.red_box()),
        button(PLAY_BUTTON, "play_button", [
            record(WHITE_BOX, 1, ["up", "hit"]), record(RED_BOX, 1, ["over", "down"]),
            record(PLAY_LABEL_UP, 2, ["up", "hit"], play_label_at),
            record(PLAY_LABEL_OVER, 2, ["over"], play_label_at),
            record(PLAY_LABEL_DOWN, 2, ["down"], play_label_at),
        ]),
        button(RESTART_INNER, "restart_inner", [
            record(WHITE_BOX, 1, ["up"]), record(RED_BOX, 1, ["over"]),
            record(RESTART_LABEL_UP, 2, ["up"], restart_label_at),
            record(RESTART_LABEL_OVER, 2, ["over"], restart_label_at),
            record(CREDITS_HIDDEN, 3, ["down", "hit"], (-68, 197.6)),
        ]),
        button(RESTART_BUTTON, "restart_button", [record(RESTART_INNER, 1, ["up", "over", "down", "hit"])]),
    ]
    for name, character_id, _, position, side, stage_box in ARROWS:
        up_look, white_look, arrow = ARROW_BUTTONS[character_id]
        outline, centre, direction = pictures.quarter_geometry(stage_box, (*ARROW_SCALE, *position), side)
        characters += [
            shape(up_look, f"{name}_quarter_up", [path([outline], pictures.ARROW_GREEN, pictures.ARROW_OUTLINE)]),
            shape(white_look, f"{name}_quarter", [path([outline], pictures.ARROW_WHITE)]),
            shape(arrow, f"{name}_arrow", [path([pictures.arrow_head(centre, direction)], pictures.ARROW_DARK)]),
            button(character_id, f"{name}_button", [
                record(up_look, 1, ["up"]), record(white_look, 1, ["over", "down", "hit"]),
                record(arrow, 2, ["up", "over"]),
                # One pixel right and down on the stage, in the button's own scale.
                record(arrow, 2, ["down"], (1 / ARROW_SCALE[0], 1 / ARROW_SCALE[1])),
            ]),
        ]
    return characters


def track_characters():
    walls_offset = (-track.WALLS_AT[0], -track.WALLS_AT[1])
    grass_offset = (-track.GRASS_AT[0], -track.GRASS_AT[1])
    pieces = [contour for _, contour in track.wall_pieces()]
    band_size, bar_size = (84.5, 18.0), (84.55, 9.0)
    finish = track.finish_children(band_size, bar_size)
    band_x, band_y = finish["band_start"]
    bar_x, bar_y = finish["bar_start"]
    squares = []
    rows, columns = 3, 14
    cell_w, cell_h = band_size[0] / columns, band_size[1] / rows
    for row in range(rows):
        for column in range(columns):
            if (row + column) % 2 == 0:
                squares.append(rectangle(band_x + column * cell_w, band_y + row * cell_h,
                                         band_x + (column + 1) * cell_w, band_y + (row + 1) * cell_h))
    bar_w, bar_h = bar_size
    smooth_lap = flatten(smooth_closed(track.LAP[:-1]), 8)
    return [
        shape(WALL_SHAPE, "walls", [path(moved(track.wall_frame(), walls_offset), "#000000"),
                                    path(moved(pieces, walls_offset), "#000000")]),
        holder(WALLS, "walls_clip", WALL_SHAPE),
        shape(ASPHALT_SHAPE, "asphalt", pictures.asphalt(smooth_lap + smooth_lap[:1])),
        holder(ASPHALT, "asphalt_clip", ASPHALT_SHAPE),
        shape(GRASS_SHAPE, "grass", [path(moved(track.grass_contours(), grass_offset), "#7C8D3D")]),
        holder(GRASS, "grass_clip", GRASS_SHAPE),
        shape(FINISH_BAND, "finish_band", [
            path([rectangle(band_x, band_y, band_x + band_size[0], band_y + band_size[1])], "#FFFFFF"),
            path(squares, "#111111")]),
        shape(FINISH_BAR, "finish_bar", [
            path([rectangle(bar_x, bar_y, bar_x + bar_w, bar_y + bar_h)], "#FFFFFF"),
            path([rectangle(bar_x, bar_y, bar_x + bar_w, bar_y + bar_h),
                  rectangle(bar_x + 1, bar_y + 1, bar_x + bar_w - 1, bar_y + bar_h - 1)], "#000000")]),
        clip(FINISH_LINE, "finish_line", 1, {1: [
            place(FINISH_BAND, 1, transform=finish["band"]),
            place(FINISH_BAR, 3, name="lien", transform=finish["lower"]),
            place(FINISH_BAR, 5, transform=finish["upper"]),
        ]}),
        shape(CHECKPOINT_SHAPE, "checkpoint_strip", [path([rectangle(0, 0, 120, 7)], "#00000003")]),
        holder(CHECKPOINT, "checkpoint", CHECKPOINT_SHAPE),
    ]


def car_characters():
    return [
        shape(CAR_PICTURE, "car_picture", pictures.car()),
        holder(CAR_BODY, "car_body", CAR_PICTURE),
        holder(CAR, "car", CAR_BODY, (-1, 0, 0, -1, 9.7, 17.55)),
    ]


def decor_characters():
    return [
        shape(CONE_PICTURE, "cone_picture", pictures.cone()),
        holder(CONE, "decor_sprite", CONE_PICTURE, (CONE_SCALE, 0, 0, CONE_SCALE, 0, 0)),
        shape(TREE_PICTURE, "tree_picture", pictures.tree()),
        button(TREE, "decor_button", [record(TREE_PICTURE, 1, ["up", "over", "down", "hit"])]),
        shape(WIN_BACKGROUND, "win_background", pictures.win_background()),
    ]


def clock_characters():
    characters = [
        shape(CLOCK_WHITE, "clock_face", pictures.clock_disc("#FFFFFF")),
        shape(CLOCK_RED, "clock_face_red", pictures.clock_disc("#CC2222")),
        shape(CLOCK_RIM, "clock_rim", pictures.clock_rim()),
        shape(TIMEOUT_RECT, "timeout_rect", pictures.timeout_box()),
        # The message's two lines are centred on the red box, which their ink
        # overflows by about a pixel above and below.
        clip(TIMEOUT_BOX, "timeout_box", 1, {1: [place(TIMEOUT_RECT, 1),
                                                 place(TIMEOUT_MESSAGE, 2, at=(-12.35, -7.25))]}),
    ]
    for frame, character_id in enumerate(CLOCK_SECTORS, start=1):
        characters.append(shape(character_id, f"clock_sector_{frame}", pictures.clock_sector(15 * frame)))
    frames = {1: [place(CLOCK_WHITE, 1), place(CLOCK_SECTORS[0], 3), place(CLOCK_RIM, 5)]}
    for frame in range(2, 25):
        frames[frame] = [place(CLOCK_SECTORS[frame - 1], 3)]
    frames[25] = [{"remove": 3}, {"remove": 5}, place(CLOCK_RED, 1),
                  place(TIMEOUT_BOX, 7, at=(-12.8, 87.5), alpha=1)]
    for frame in range(26, 38):
        alpha = round(256 - (256 - 102) * (frame - 25) / 12) / 256
        frames.setdefault(frame, []).append({"modify": 7, "alpha": alpha})
    for frame, face in ((30, CLOCK_WHITE), (37, CLOCK_RED), (42, CLOCK_WHITE), (48, CLOCK_RED)):
        frames.setdefault(frame, []).insert(0, place(face, 1))
    characters.append(clip(CLOCK, "clock", 48, frames))
    return characters


def sound_clip():
    return clip(SOUND_CLIP, "sound_clip", 2, {
        1: [place(SOUND_WORD_1, 1, at=(2, 2))],
        2: ("colision", [place(SOUND_WORD_2, 1, at=(2, 2)), {"sound": CRASH_SOUND}]),
    })


def own_characters(fonts):
    return (sounds() + texts(fonts) + buttons() + track_characters() + car_characters() + decor_characters()
            + clock_characters() + [sound_clip()])


# ---------------------------------------------------------------------------
# Main timeline


def own_frames():
    """{frame: (links, tags)} of everything but the intro."""
    frames = {
        1: ([{"link": 0, "class": "torvenil_fla.MainTimeline"}], []),
        138: ([{"link": 54, "class": "torvenil_fla.S_22"}], []),
        300: ([], [place(PLAY_BUTTON, 54, (109, 364), "empezarjuego"),
                   place(INSTRUCTIONS, 57, (12, 192.05)),
                   place(CREDITS_TITLE, 58, (29, 425.6))]),
    }
    removed = [1, 3] + list(range(11, 51)) + [53, 54, 57, 58]
    game = [{"remove": depth} for depth in removed]
    game += [
        place(SOUND_CLIP, 1, (-266, 162.05), "sonidos"),
        place(WALLS, 3, track.WALLS_AT, "colision"),
        place(ASPHALT, 56, None, "asfalto"),
        place(GRASS, 58, track.GRASS_AT, "tierra"),
        place(FINISH_LINE, 60, name="meta", transform=track.FINISH_MATRIX),
        place(CHECKPOINT, 66, name="control2", transform=track.CONTROL2_MATRIX),
        place(CHECKPOINT, 68, name="control1", transform=track.CONTROL1_MATRIX),
        place(CLOCK, 70, (125.45, 106.95), "reloj"),
        place(COUNTER, 78, (119.95, 117.25), "caja_contador"),
        place(CAR, 79, name="coche", transform=(-0.826660, 0, 0, -0.822098, *track.CAR_START)),
    ]
    game += [place(CONE, depth, corner) for depth, corner in zip(CONE_DEPTHS, CONE_CORNERS)]
    game += [place(TREE, depth, corner) for depth, corner in zip(TREE_DEPTHS, TREE_CORNERS)]
    game.append(place(TITLE_CAPTION, 137, (130.05, 8.55)))
    for name, character_id, depth, position, _, _ in ARROWS:
        game.append(place(character_id, depth, name=name, transform=(ARROW_SCALE[0], 0, 0, ARROW_SCALE[1],
                                                                     *position)))
    frames[301] = ([{"link": CLOCK, "class": "torvenil_fla.S_42"},
                    {"link": SOUND_CLIP, "class": "torvenil_fla.S_30"}], game)
    win_removed = [1, 78, 79] + CONE_DEPTHS + TREE_DEPTHS + [137] + [depth for _, _, depth, _, _, _ in ARROWS]
    assert len(win_removed) == 36
    frames[302] = ([], [{"remove": depth} for depth in win_removed] + [
        place(WIN_BACKGROUND, 78),
        place(CREDITS_WIN, 79, (17, 426.6)),
        place(WIN_TEXT, 80, (2, 208.25)),
        place(RESTART_BUTTON, 146, (272, 452), "reiniciador"),
    ])
    return frames


LABELS = {270: "transicion"}


def check_intro(characters, frames, own_ids):
    ids = [character["id"] for character in characters]
    clashes = sorted(set(ids) & own_ids)
    if clashes or len(ids) != len(set(ids)):
        raise SystemExit(f"intro.py: character ids clash: {clashes or 'duplicates'}")
    for frame, tags in frames.items():
        if not 1 <= frame <= 300:
            raise SystemExit(f"intro.py: frame {frame} is outside the intro")
        for tag in tags:
            depth = tag.get("depth", tag.get("modify", tag.get("remove")))
            if depth is not None and depth not in INTRO_DEPTHS:
                raise SystemExit(f"intro.py: frame {frame} uses depth {depth}, which is not the intro's")
            if "link" in tag:
                raise SystemExit(f"intro.py: frame {frame} holds a link; links are made here")


def merged_main(intro_frames):
    own = own_frames()
    frames = []
    for number in sorted(set(own) | set(intro_frames) | set(LABELS)):
        links, tags = own.get(number, ([], []))
        entry = {"frame": number}
        if number in LABELS:
            entry["label"] = LABELS[number]
        all_tags = links + list(intro_frames.get(number, [])) + tags
        if all_tags:
            entry["tags"] = all_tags
        frames.append(entry)
    return {"frameCount": FRAME_COUNT, "frames": frames}


# ---------------------------------------------------------------------------
# Stand-in for the intro, used only while intro.py is missing: a grey backdrop,
# an empty slogan clip, the white bars and the title screen's backdrop.


def stand_in_intro():
    bar = {"id": 56, "type": "shape", "name": "white_bar", "paths": [path([rectangle(-50, -300, 50, 300)], "#FFFFFF")]}
    characters = [
        {"id": 3, "type": "shape", "name": "loader_graphic", "paths": [path([rectangle(-32, -32, 32, 32)], "#999999")]},
        {"id": 60, "type": "shape", "name": "intro_backdrop",
         "paths": [path([rectangle(-160, -240, 160, 240)], "#777777")]},
        {"id": 59, "type": "shape", "name": "title_backdrop",
         "paths": [path([rectangle(-160, -240, 160, 240)], "#F6E7C8")]},
        {"id": 54, "type": "clip", "name": "slogan_clip", "frameCount": 125, "frames": []},
        bar,
    ]
    frames = {
        1: [place(3, 1, (282.95, 440.95))],
        2: [place(60, 1, (160, 239.95))],
        6: [{"sound": INTRO_SOUND_1}],
        77: [{"sound": INTRO_SOUND_2}],
        138: [place(54, 3, (160, 264.7))],
        269: [place(56, 138, (-50, 240)), place(56, 140, (370, 240)),
              place(56, 142, transform=(0, 1, -1, 0, 160, -50)), place(56, 144, transform=(0, 1, -1, 0, 160, 530))],
        270: [place(59, 53, (160, 240), alpha=8 / 256)],
        300: [{"modify": 1, "alpha": 0}, {"modify": 3, "alpha": 0}, {"modify": 53, "alpha": 1}],
    }
    return characters, frames


# ---------------------------------------------------------------------------
# Output: objects and lists that fit on one line are written on one line.


def compact(value, indent=0, width=110):
    one_line = json.dumps(value, ensure_ascii=False, separators=(", ", ": "))
    if not isinstance(value, (dict, list)) or len(one_line) + indent <= width or not value:
        return one_line
    pad = " " * (indent + 1)
    if isinstance(value, list):
        inner = [pad + compact(item, indent + 1, width) for item in value]
        return "[\n" + ",\n".join(inner) + "\n" + " " * indent + "]"
    inner = [pad + json.dumps(key) + ": " + compact(item, indent + 1, width) for key, item in value.items()]
    return "{\n" + ",\n".join(inner) + "\n" + " " * indent + "}"


def build_movie():
    fonts = FontSet()
    own = own_characters(fonts)
    own_ids = {character["id"] for character in own}
    if len(own_ids) != len(own):
        raise SystemExit("make_movie: duplicate character ids")
    if intro is not None:
        intro_characters, intro_frames = intro.characters(), intro.main_frames()
    else:
        intro_characters, intro_frames = stand_in_intro()
    check_intro(intro_characters, intro_frames, own_ids)
    characters = sorted(own + list(intro_characters), key=lambda character: character["id"])
    return {
        "format": "tambelorina-movie",
        "version": 1,
        "stage": {"width": 320, "height": 480, "frameRate": 24, "background": "#FFFFFF"},
        "bytesTotal": MOVIE_BYTES,
        "fonts": fonts.entries,
        "characters": characters,
        "main": merged_main(intro_frames),
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--output", default=DEFAULT_OUTPUT, help="where to write the movie (default: %(default)s)")
    options = parser.parse_args()
    movie = build_movie()
    text = compact(movie) + "\n"
    with open(options.output, "w", encoding="utf-8") as handle:
        handle.write(text)
    source = "intro.py" if intro is not None else "the stand-in intro"
    print(f"wrote {options.output}: {len(text)} bytes, {len(movie['characters'])} characters, intro from {source}")


if __name__ == "__main__":
    main()
