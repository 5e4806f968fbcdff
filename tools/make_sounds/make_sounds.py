#!/usr/bin/env python3
"""Makes content/sounds/*.mp3: synthesises the game's three event sounds and
encodes them with lame.

Run from anywhere:  python3 tools/make_sounds/make_sounds.py [--out DIR]

The output is the same, byte for byte, on every run with the same Python and
lame: the noise comes from fixed seeds and lame writes no time stamps. Exits
with status 1 and a message if lame is missing or fails, or if a file comes
out without the gapless tag that keeps its decoded length exact.
"""

import argparse
import pathlib
import shutil
import subprocess
import sys
import tempfile
import wave

# Keeps the source folder free of __pycache__ folders.
sys.dont_write_bytecode = True

import analyse_sounds  # noqa: E402
import sounds  # noqa: E402
import synth  # noqa: E402

REPO_ROOT = pathlib.Path(__file__).resolve().parents[2]

# name, synthesiser, sample rate, lame options. Every option that lame would
# otherwise pick for itself (output rate, channel mode, quality) is stated, so
# a different lame default cannot change the files.
#  - intro_sound_1: variable rate, MPEG-1, joint stereo, 32 to 160 kbit/s.
#  - intro_sound_2: constant 128 kbit/s, MPEG-1, joint stereo.
#  - crash_sound: MPEG-2 mono at 40 kbit/s. A constant-rate 40 kbit/s frame at
#    22,050 Hz is too small for lame's gapless tag, so the file is encoded as
#    an average rate with the minimum and maximum both 40: every audio frame
#    is 40 kbit/s and lame can still give the tag a frame of its own.
SOUNDS = [
    ("intro_sound_1", sounds.intro_sound_1, sounds.INTRO_1_RATE,
     ["-m", "j", "--vbr-new", "-V", "4", "-b", "32", "-B", "160", "--resample", "44.1"]),
    ("intro_sound_2", sounds.intro_sound_2, sounds.INTRO_2_RATE,
     ["-m", "j", "--cbr", "-b", "128", "--resample", "44.1"]),
    ("crash_sound", sounds.crash_sound, sounds.CRASH_RATE,
     ["-m", "m", "--abr", "40", "-b", "40", "-B", "40", "-F", "--resample", "22.05"]),
]

COMMON_LAME_OPTIONS = ["--quiet", "-q", "2", "-T", "--noreplaygain"]


def write_wav(path, channels, rate):
    with wave.open(str(path), "wb") as file:
        file.setnchannels(len(channels))
        file.setsampwidth(2)
        file.setframerate(rate)
        file.writeframes(synth.to_pcm16(channels))


def encode(lame, wav_path, mp3_path, options):
    command = [lame, *COMMON_LAME_OPTIONS, *options, str(wav_path), str(mp3_path)]
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError(f"{' '.join(command)} failed ({result.returncode}): {result.stderr.strip()}")


def check_gapless_length(mp3_path, expected_samples):
    """lame leaves the gapless tag out, without a word, when its frame would
    be too small; decoders would then play whole frames, longer than the sound."""
    data = mp3_path.read_bytes()
    frames = list(analyse_sounds.parse_frames(data))
    tag = analyse_sounds.gapless_tag(data, *frames[0])
    if tag is None or tag[1] is None:
        raise RuntimeError(f"{mp3_path}: lame wrote no gapless tag")
    samples_per_frame = 1152 if frames[0][1]["version"] == "1" else 576
    length = (len(frames) - 1) * samples_per_frame - tag[1] - tag[2]
    if length != expected_samples:
        raise RuntimeError(f"{mp3_path}: the gapless tag gives {length} samples, not {expected_samples}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", type=pathlib.Path, default=REPO_ROOT / "content" / "sounds",
                        help="folder for the MP3 files (default: content/sounds)")
    parser.add_argument("--lame", default="lame", help="the lame program to use")
    arguments = parser.parse_args()

    lame = shutil.which(arguments.lame)
    if lame is None:
        print(f"make_sounds: cannot find '{arguments.lame}' (Debian package: lame)", file=sys.stderr)
        return 1
    arguments.out.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="make_sounds_") as scratch:
        for name, synthesise, rate, options in SOUNDS:
            channels = synthesise()
            wav_path = pathlib.Path(scratch) / f"{name}.wav"
            write_wav(wav_path, channels, rate)
            mp3_path = arguments.out / f"{name}.mp3"
            try:
                encode(lame, wav_path, mp3_path, options)
                check_gapless_length(mp3_path, len(channels[0]))
            except (RuntimeError, ValueError) as error:
                print(f"make_sounds: {error}", file=sys.stderr)
                return 1
            print(f"{mp3_path}: {len(channels[0])} samples x {len(channels)} channel(s) at {rate} Hz, "
                  f"{mp3_path.stat().st_size} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
