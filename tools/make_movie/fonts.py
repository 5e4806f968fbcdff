"""The movie's three fonts, the installed fonts that stand in for them, and the
measures of their glyphs (advance widths, ascent, descent) that the texts' boxes
are computed from.

The measures are read from the stand-in font files themselves (the cmap, hmtx,
hhea and head tables of an OpenType file); where a file can't be found or read,
an average width is used, so the movie can always be made.
"""

import struct
import subprocess

# The glyphs that the movie embeds for each font.
BALLOON_BOLD_GLYPHS = " \u00a0Jabcdegijlmnoprstu"
BAUHAUS_GLYPHS = "dinos"

# Beyond printable ASCII and Latin-1, the heavy font carries the usual extras of
# a Western font: the Windows-1252 punctuation and letters, then further Latin
# letters, up to 253 glyphs.
WINDOWS_1252_EXTRAS = "€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ"
FURTHER_LATIN = "ĀāĂăĄąĆćČčĎďĐđĒēĘęĚěĞğĪīİıŁłŃńŇňŐőŘřŚśŞşŢţŤťŪūŮůŰűŹźŻżȘșȚț"
BALLOON_EXTRA_BOLD_COUNT = 253

FONT_FILES = {
    ("Comic Neue", "Bold"): "Comic Neue:style=Bold",
    ("eurofurence", "bold"): "eurofurence:style=bold",
}


def locate(pattern):
    try:
        result = subprocess.run(["fc-match", "-f", "%{file}", pattern], capture_output=True, text=True, timeout=10,
                                check=False)
    except (OSError, subprocess.SubprocessError):
        return None
    return result.stdout.strip() or None


class Metrics:
    """Advance widths and vertical extent of one font, in ems."""

    def __init__(self, advances, ascent, descent, fallback_advance):
        self.advances = advances
        self.ascent = ascent
        self.descent = descent
        self.fallback_advance = fallback_advance

    def has(self, character):
        return ord(character) in self.advances

    def width(self, text, size):
        return sum(self.advances.get(ord(ch), self.fallback_advance) for ch in text) * size


def read_metrics(path):
    with open(path, "rb") as handle:
        data = handle.read()
    (table_count,) = struct.unpack_from(">H", data, 4)
    tables = {}
    for index in range(table_count):
        tag, _, offset, length = struct.unpack_from(">4sIII", data, 12 + 16 * index)
        tables[tag.decode("latin-1")] = (offset, length)
    head = tables["head"][0]
    (units_per_em,) = struct.unpack_from(">H", data, head + 18)
    hhea = tables["hhea"][0]
    ascent, descent = struct.unpack_from(">hh", data, hhea + 4)
    (metric_count,) = struct.unpack_from(">H", data, hhea + 34)
    hmtx = tables["hmtx"][0]
    glyph_advance = [struct.unpack_from(">H", data, hmtx + 4 * i)[0] for i in range(metric_count)]

    def advance_of(glyph):
        return glyph_advance[min(glyph, metric_count - 1)] / units_per_em

    cmap = tables["cmap"][0]
    (subtable_count,) = struct.unpack_from(">H", data, cmap + 2)
    advances = {}
    chosen = None
    for index in range(subtable_count):
        platform, encoding, offset = struct.unpack_from(">HHI", data, cmap + 4 + 8 * index)
        (subtable_format,) = struct.unpack_from(">H", data, cmap + offset)
        if platform in (0, 3) and subtable_format in (4, 12):
            if chosen is None or subtable_format == 12:
                chosen = (cmap + offset, subtable_format)
    if chosen is None:
        raise ValueError("no Unicode cmap")
    start, subtable_format = chosen
    if subtable_format == 4:
        (segments_x2,) = struct.unpack_from(">H", data, start + 6)
        count = segments_x2 // 2
        ends = struct.unpack_from(f">{count}H", data, start + 14)
        starts = struct.unpack_from(f">{count}H", data, start + 16 + segments_x2)
        deltas = struct.unpack_from(f">{count}h", data, start + 16 + 2 * segments_x2)
        range_base = start + 16 + 3 * segments_x2
        offsets = struct.unpack_from(f">{count}H", data, range_base)
        for segment in range(count):
            for code in range(starts[segment], ends[segment] + 1):
                if code == 0xFFFF:
                    continue
                if offsets[segment] == 0:
                    glyph = (code + deltas[segment]) & 0xFFFF
                else:
                    where = range_base + 2 * segment + offsets[segment] + 2 * (code - starts[segment])
                    (glyph,) = struct.unpack_from(">H", data, where)
                    if glyph:
                        glyph = (glyph + deltas[segment]) & 0xFFFF
                if glyph:
                    advances[code] = advance_of(glyph)
    else:
        (group_count,) = struct.unpack_from(">I", data, start + 12)
        for group in range(group_count):
            first, last, glyph = struct.unpack_from(">III", data, start + 16 + 12 * group)
            for code in range(first, last + 1):
                advances[code] = advance_of(glyph + code - first)
    return Metrics(advances, ascent / units_per_em, -descent / units_per_em, 0.55)


def metrics_for(stand_in, style):
    pattern = FONT_FILES.get((stand_in, style), f"{stand_in}:style={style}")
    path = locate(pattern)
    if path:
        try:
            return read_metrics(path)
        except (OSError, ValueError, KeyError, struct.error):
            pass
    return Metrics({}, 0.9, 0.25, 0.55)


def balloon_extra_bold_glyphs(metrics):
    """Printable ASCII, Latin-1, then the extras that the stand-in can draw."""
    glyphs = [chr(code) for code in range(0x20, 0x7F)] + [chr(code) for code in range(0xA0, 0x100)]
    for character in WINDOWS_1252_EXTRAS + FURTHER_LATIN:
        if len(glyphs) == BALLOON_EXTRA_BOLD_COUNT:
            break
        if not metrics.advances or metrics.has(character):
            glyphs.append(character)
    return "".join(glyphs)


def spaced_runs(metrics, font, size, hue, x, baseline, text, tracking):
    """One run a glyph, each placed at the stand-in face's advance plus
    `tracking` pixels after the one before: the text keeps its first glyph's
    place and its font, size and colour, and spreads (tracking above 0) or
    closes up (below 0) to the width that its picture needs. Spaces take their
    room and get no run."""
    runs = []
    for character in text:
        if character != " ":
            runs.append({"font": font, "size": size, "color": hue, "x": round(x, 2), "baseline": baseline,
                         "text": character})
        x += metrics.width(character, size) + tracking
    return runs


class FontSet:
    """The three fonts as the movie file lists them, with their measures."""

    def __init__(self):
        comic = metrics_for("Comic Neue", "Bold")
        euro = metrics_for("eurofurence", "bold")
        self.metrics = {"Balloon Bd BT": comic, "Balloon XBd BT": comic, "Bauhaus 93": euro}
        self.entries = [
            {"name": "Balloon Bd BT", "standIn": "Comic Neue", "style": "Bold", "glyphs": BALLOON_BOLD_GLYPHS},
            {"name": "Balloon XBd BT", "standIn": "Comic Neue", "style": "Bold",
             "glyphs": balloon_extra_bold_glyphs(comic)},
            {"name": "Bauhaus 93", "standIn": "eurofurence", "style": "bold", "glyphs": BAUHAUS_GLYPHS},
        ]

    def glyphs(self, font):
        return next(entry["glyphs"] for entry in self.entries if entry["name"] == font)

    def run_box(self, run):
        """(x0, y0, x1, y1) of one run of static text."""
        metrics = self.metrics[run["font"]]
        size = run["size"]
        return (run["x"], run["baseline"] - metrics.ascent * size,
                run["x"] + metrics.width(run["text"], size), run["baseline"] + metrics.descent * size)

    def static_text(self, character_id, name, runs, limit=None):
        """A static text whose bounds hold its runs; `limit` (x0, y0, x1, y1)
        clips them, for labels whose box must stay inside a button's box."""
        for run in runs:
            missing = set(run["text"]) - set(self.glyphs(run["font"]))
            if missing:
                raise ValueError(f"text {character_id}: {run['font']} has no glyph for {sorted(missing)}")
        boxes = [self.run_box(run) for run in runs]
        x0 = min(box[0] for box in boxes)
        y0 = min(box[1] for box in boxes)
        x1 = max(box[2] for box in boxes)
        y1 = max(box[3] for box in boxes)
        if limit:
            x0, y0, x1, y1 = max(x0, limit[0]), max(y0, limit[1]), min(x1, limit[2]), min(y1, limit[3])
        bounds = [round(x0, 2), round(y0, 2), round(x1 - x0, 2), round(y1 - y0, 2)]
        return {"id": character_id, "type": "text", "name": name, "bounds": bounds, "runs": runs}
