#!/usr/bin/env python3
"""Reports what a player will get from the sound files: the MPEG frame
headers, the gapless tag, and the samples mpg123 decodes (count per channel,
peak and loudness), so a changed sound can be checked without listening.

Run:  python3 tools/make_sounds/analyse_sounds.py [FILE.mp3 ...]
(default: every content/sounds/*.mp3). Exits with status 1 if a file cannot
be read or decoded.
"""

import array
import math
import pathlib
import shutil
import subprocess
import sys
import tempfile
import wave

REPO_ROOT = pathlib.Path(__file__).resolve().parents[2]

BITRATES_KBPS = {
    "1": [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320],
    "2": [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160],
}
SAMPLE_RATES = {"1": [44100, 48000, 32000], "2": [22050, 24000, 16000], "2.5": [11025, 12000, 8000]}
MODES = ["stereo", "joint stereo", "dual channel", "mono"]


def parse_frames(data):
    """Yields (offset, header fields) for each layer III frame in `data`."""
    offset = 0
    if data[:3] == b"ID3":
        size = (data[6] << 21) | (data[7] << 14) | (data[8] << 7) | data[9]
        offset = 10 + size
    while offset + 4 <= len(data):
        b1, b2, b3 = data[offset + 1], data[offset + 2], data[offset + 3]
        if data[offset] != 0xFF or (b1 & 0xE0) != 0xE0:
            raise ValueError(f"no frame sync at byte {offset}")
        version = {3: "1", 2: "2", 0: "2.5"}.get((b1 >> 3) & 3)
        if version is None or ((b1 >> 1) & 3) != 1:
            raise ValueError(f"not MPEG layer III at byte {offset}")
        bitrate = BITRATES_KBPS["1" if version == "1" else "2"][b2 >> 4]
        rate = SAMPLE_RATES[version][(b2 >> 2) & 3]
        padding = (b2 >> 1) & 1
        mode = MODES[b3 >> 6]
        coefficient = 144 if version == "1" else 72
        length = coefficient * bitrate * 1000 // rate + padding
        yield offset, {"version": version, "bitrate": bitrate, "rate": rate, "mode": mode, "length": length}
        offset += length


def gapless_tag(data, offset, header):
    """(kind, encoder delay, padding) from a Xing/Info frame with a LAME
    extension, or None when the frame is audio."""
    mono = header["mode"] == "mono"
    side_info = (17 if mono else 32) if header["version"] == "1" else (9 if mono else 17)
    position = offset + 4 + side_info
    kind = data[position:position + 4]
    if kind not in (b"Xing", b"Info"):
        return None
    flags = int.from_bytes(data[position + 4:position + 8], "big")
    position += 8 + 4 * bool(flags & 1) + 4 * bool(flags & 2) + 100 * bool(flags & 4) + 4 * bool(flags & 8)
    if data[position:position + 4] != b"LAME":
        return (kind.decode(), None, None)
    packed = int.from_bytes(data[position + 21:position + 24], "big")
    return (kind.decode(), packed >> 12, packed & 0xFFF)


def decode_with_mpg123(path):
    """(channels, samples per channel, peak, RMS) of mpg123's 16-bit output."""
    with tempfile.TemporaryDirectory() as scratch:
        wav_path = pathlib.Path(scratch) / "decoded.wav"
        subprocess.run(["mpg123", "--quiet", "-w", str(wav_path), str(path)], check=True)
        with wave.open(str(wav_path), "rb") as file:
            channels = file.getnchannels()
            samples = array.array("h", file.readframes(file.getnframes()))
    if sys.byteorder != "little":
        samples.byteswap()
    peak = max(abs(value) for value in samples)
    rms = math.sqrt(sum(value * value for value in samples) / len(samples))
    clipped = sum(1 for value in samples if value in (32767, -32768))
    return channels, len(samples) // channels, peak, rms, clipped


def decibels(value):
    return 20.0 * math.log10(value / 32768.0) if value > 0 else float("-inf")


def analyse(path):
    data = path.read_bytes()
    frames = list(parse_frames(data))
    first = frames[0][1]
    tag = gapless_tag(data, *frames[0])
    audio = frames[1:] if tag else frames
    bitrates = sorted({header["bitrate"] for _, header in audio})
    samples_per_frame = 1152 if first["version"] == "1" else 576
    print(f"{path.name}: MPEG-{first['version']} layer III, {first['rate']} Hz, {first['mode']}, "
          f"{len(audio)} audio frames at {bitrates} kbit/s")
    if tag:
        kind, delay, padding = tag
        print(f"  {kind} tag frame at {frames[0][1]['bitrate']} kbit/s, encoder delay {delay}, padding {padding}"
              f" -> {len(audio) * samples_per_frame - delay - padding} samples")
    else:
        print("  no gapless tag: decoders will give whole frames")
    channels, count, peak, rms, clipped = decode_with_mpg123(path)
    print(f"  mpg123: {count} samples x {channels} channel(s), peak {decibels(peak):.2f} dBFS, "
          f"RMS {decibels(rms):.2f} dBFS, {clipped} samples at full scale")


def main():
    if shutil.which("mpg123") is None:
        print("analyse_sounds: cannot find mpg123 (Debian package: mpg123)", file=sys.stderr)
        return 1
    paths = [pathlib.Path(name) for name in sys.argv[1:]] or sorted((REPO_ROOT / "content" / "sounds").glob("*.mp3"))
    status = 0
    for path in paths:
        try:
            analyse(path)
        except (OSError, ValueError, IndexError, subprocess.CalledProcessError) as error:
            print(f"analyse_sounds: {path}: {error}", file=sys.stderr)
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
