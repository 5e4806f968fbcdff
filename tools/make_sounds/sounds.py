"""The three event sounds of the game: two intro jingles and the car crash.

Each function returns a list of channels of exactly the length the movie
expects, already normalised; the encoder keeps that length through the
gapless tag it writes.
"""

import math

import synth

# Peak of the synthesised samples. The encoder's filtering can push decoded
# peaks a little above the input's, so this leaves room below full scale.
PEAK = 0.71  # about -3 dBFS

NOTE_NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def note(name):
    """'C5' -> its frequency; the octave numbering has A4 at 440 Hz."""
    semitone = NOTE_NAMES[name[0]]
    octave = int(name[1:])
    return synth.midi_to_hz(12 * (octave + 1) + semitone)


LEAD = synth.Voice([1.0, 0.15, 0.4, 0.1, 0.2, 0.05, 0.1], attack=0.005, decay_time=0.15,
                   sustain_level=0.55, release=0.08, vibrato_depth=0.02)
PAD = synth.Voice([1.0, 0.5, 0.25, 0.12], attack=0.03, decay_time=0.4, sustain_level=0.5, release=0.2)
BASS = synth.Voice([1.0, 0.6, 0.2], attack=0.005, decay_time=0.2, sustain_level=0.6, release=0.06)
BELL = synth.Voice([1.0, 0.0, 0.0, 0.4, 0.0, 0.0, 0.0, 0.15], attack=0.002, decay_time=0.25,
                   sustain_level=0.0, release=0.1)


def play(channels, rate, voice, score, gain, pan=0.0):
    """`score`: (start seconds, length seconds, note name) triples."""
    for start, length, name in score:
        synth.add_note(channels, rate, voice, start, length, note(name), gain, pan)


def play_chords(channels, rate, voice, chords, gain):
    """Spreads each chord's notes across the stereo field, low notes left."""
    for start, length, names in chords:
        for position, name in enumerate(names):
            pan = -0.5 + position / max(1, len(names) - 1)
            synth.add_note(channels, rate, voice, start, length, note(name), gain, pan)


INTRO_1_RATE = 44100
INTRO_1_SAMPLES = 144000


def intro_sound_1():
    """A rising C major arpeggio that lands on a held high C with a sparkle."""
    rate = INTRO_1_RATE
    channels = [synth.silence(INTRO_1_SAMPLES), synth.silence(INTRO_1_SAMPLES)]
    rng = synth.seeded(1)
    eighth = 0.2
    play(channels, rate, LEAD, [
        (0 * eighth, 0.17, "G4"), (1 * eighth, 0.17, "C5"), (2 * eighth, 0.17, "E5"),
        (3 * eighth, 0.17, "G5"), (4 * eighth, 0.17, "E5"), (5 * eighth, 0.35, "G5"),
        (7 * eighth, 1.55, "C6"),
    ], gain=0.5, pan=-0.1)
    play_chords(channels, rate, PAD, [
        (0.0, 0.7, ["C4", "E4", "G4"]),
        (4 * eighth, 0.5, ["B3", "D4", "G4"]),
        (7 * eighth, 1.6, ["C4", "E4", "G4", "C5"]),
    ], gain=0.18)
    play(channels, rate, BASS, [
        (0.0, 0.35, "C3"), (2 * eighth, 0.35, "G2"), (4 * eighth, 0.5, "G2"), (7 * eighth, 1.5, "C3"),
    ], gain=0.45)
    play(channels, rate, BELL, [
        (7 * eighth + 0.06 * k, 0.3, name) for k, name in enumerate(["C6", "E6", "G6", "C7"])
    ], gain=0.18, pan=0.4)
    for beat in (0, 2, 4, 7):
        synth.add_kick(channels, rate, beat * eighth, 0.5)
    for beat in (1, 3, 5, 6):
        synth.add_hat(channels, rng, rate, beat * eighth, 0.25, pan=0.3)
    synth.add_hat(channels, rng, rate, 7 * eighth, 0.2, pan=0.2, decay_time=0.35)
    synth.fade_out(channels, rate, 0.2)
    synth.normalise(channels, PEAK)
    return channels


INTRO_2_RATE = 44100
INTRO_2_SAMPLES = 258048


def intro_sound_2():
    """Four bars over I - vi - IV - V with a bouncing bass, ending on a held C."""
    rate = INTRO_2_RATE
    channels = [synth.silence(INTRO_2_SAMPLES), synth.silence(INTRO_2_SAMPLES)]
    rng = synth.seeded(2)
    beat = 0.5
    melody = [
        (0.0, 0.5, "E5"), (0.5, 0.5, "G5"), (1.0, 1.0, "C6"),
        (2.0, 0.5, "A5"), (2.5, 0.5, "G5"), (3.0, 1.0, "E5"),
        (4.0, 0.5, "F5"), (4.5, 0.5, "A5"), (5.0, 0.5, "C6"), (5.5, 0.5, "A5"),
        (6.0, 0.5, "G5"), (6.5, 0.5, "B5"), (7.0, 0.5, "D6"), (7.5, 0.5, "B5"),
        (8.0, 3.0, "C6"),
    ]
    play(channels, rate, LEAD, [(start * beat, length * beat * 0.9, name) for start, length, name in melody],
         gain=0.45, pan=-0.1)
    progression = [
        (0, ["C4", "E4", "G4"]), (2, ["A3", "C4", "E4"]), (4, ["F3", "A3", "C4"]), (6, ["G3", "B3", "D4"]),
    ]
    play_chords(channels, rate, PAD, [(start * beat, 2 * beat * 0.95, names) for start, names in progression]
                + [(8 * beat, 3 * beat, ["C4", "E4", "G4", "C5"])], gain=0.16)
    roots = {0: ("C3", "G2"), 2: ("A2", "E2"), 4: ("F2", "C3"), 6: ("G2", "D3")}
    bass_line = []
    for start, (root, fifth) in roots.items():
        bass_line += [(start * beat, 0.4 * beat, root), ((start + 1) * beat, 0.4 * beat, fifth)]
    bass_line.append((8 * beat, 3 * beat, "C3"))
    play(channels, rate, BASS, bass_line, gain=0.45)
    play(channels, rate, BELL, [
        (8 * beat + 0.07 * k, 0.4, name) for k, name in enumerate(["C6", "E6", "G6", "C7", "E7"])
    ], gain=0.15, pan=0.4)
    for count in range(9):
        synth.add_kick(channels, rate, count * beat, 0.45)
    for count in range(8):
        synth.add_hat(channels, rng, rate, (count + 0.5) * beat, 0.22, pan=0.3)
    synth.add_hat(channels, rng, rate, 8 * beat, 0.2, pan=0.2, decay_time=0.5)
    synth.fade_out(channels, rate, 0.4)
    synth.normalise(channels, PEAK)
    return channels


CRASH_RATE = 22050
CRASH_SAMPLES = 28224


def one_pole_lowpass(values, cutoff, rate):
    coefficient = math.exp(-2.0 * math.pi * cutoff / rate)
    state = 0.0
    result = []
    for value in values:
        state = (1.0 - coefficient) * value + coefficient * state
        result.append(state)
    return result


def crash_sound():
    """A car hitting a wall: a noise burst, a low thump and bits of metal
    clattering down for a second."""
    rate = CRASH_RATE
    total = CRASH_SAMPLES
    rng = synth.seeded(3)
    mix = synth.silence(total)

    # The impact: broadband noise, dark after the first few milliseconds.
    noise = [rng.uniform(-1.0, 1.0) for _ in range(total)]
    dark = one_pole_lowpass(one_pole_lowpass(noise, 1200.0, rate), 1800.0, rate)
    for index in range(total):
        time = index / rate
        attack = min(1.0, time / 0.002)
        bright = noise[index] * math.exp(-time / 0.03) * 0.6
        body = dark[index] * (math.exp(-time / 0.12) + 0.25 * math.exp(-time / 0.4)) * 3.0
        mix[index] += attack * (bright + body)

    # A second, smaller crunch as the body panel folds.
    second = int(0.09 * rate)
    for index in range(second, total):
        time = (index - second) / rate
        mix[index] += dark[index] * math.exp(-time / 0.07) * 1.6

    # The thump: a sine falling from 110 Hz to 40 Hz.
    phase = 0.0
    for index in range(int(0.6 * rate)):
        time = index / rate
        frequency = 40.0 + 70.0 * math.exp(-time / 0.05)
        phase += 2.0 * math.pi * frequency / rate
        mix[index] += math.sin(phase) * math.exp(-time / 0.13) * 1.1

    # Metal clatter: short rings of inharmonic partials (like struck plates
    # and bolts), thinning out and getting quieter over time.
    ratios = (1.0, 2.76, 5.40, 8.93)
    for hit in range(14):
        start_time = 0.02 + (hit / 14.0) ** 1.6 * 0.95 + rng.uniform(0.0, 0.04)
        base = rng.uniform(700.0, 2200.0)
        ring = rng.uniform(0.04, 0.18)
        loudness = 0.9 * (1.0 - start_time / 1.2) * rng.uniform(0.5, 1.0)
        first = int(start_time * rate)
        for index in range(first, min(total, first + int(5 * ring * rate))):
            time = (index - first) / rate
            value = 0.0
            for number, ratio in enumerate(ratios):
                frequency = base * ratio
                if frequency < rate * 0.45:
                    value += math.sin(2.0 * math.pi * frequency * time) / (1.0 + number)
            mix[index] += value * math.exp(-time / ring) * loudness

    channels = [mix]
    synth.fade_out(channels, rate, 0.1)
    synth.normalise(channels, PEAK)
    return channels
