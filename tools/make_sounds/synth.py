"""Small additive synthesiser used to make the game's event sounds.

Everything works on plain lists of floats (one list per channel, full scale
1.0) so that the program needs nothing beyond Python's standard library and
gives the same samples on every run.
"""

import array
import math
import random
import sys

TWO_PI = 2.0 * math.pi


def silence(sample_count):
    return [0.0] * sample_count


def midi_to_hz(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


def envelope(position, length, attack, decay_time, sustain_level, release):
    """Attack/decay/sustain/release gain at `position` seconds into a note of
    `length` seconds; the release starts at the note's end."""
    if position < attack:
        level = position / attack
    else:
        level = sustain_level + (1.0 - sustain_level) * math.exp(-(position - attack) / decay_time)
    if position > length:
        level *= max(0.0, 1.0 - (position - length) / release)
    return level


class Voice:
    """A timbre: relative amplitudes of the harmonics plus an envelope shape."""

    def __init__(self, harmonics, attack, decay_time, sustain_level, release, vibrato_depth=0.0):
        self.harmonics = harmonics
        self.attack = attack
        self.decay_time = decay_time
        self.sustain_level = sustain_level
        self.release = release
        self.vibrato_depth = vibrato_depth


def add_note(channels, rate, voice, start, length, frequency, gain, pan=0.0):
    """Mixes one note into `channels` (one or two lists). `pan` runs from -1
    (left) to 1 (right) and is ignored for a single channel. Samples past the
    end of the buffer are dropped, so a release may be cut by the sound's end."""
    total = len(channels[0])
    first = int(round(start * rate))
    last = min(total, first + int(math.ceil((length + voice.release) * rate)))
    if len(channels) == 2:
        angle = (pan + 1.0) * math.pi / 4.0
        channel_gains = (gain * math.cos(angle), gain * math.sin(angle))
    else:
        channel_gains = (gain,)
    # Harmonics above the Nyquist frequency would fold back as harsh tones.
    partials = [(k + 1, amplitude) for k, amplitude in enumerate(voice.harmonics)
                if frequency * (k + 1) < rate * 0.45]
    norm = 1.0 / sum(amplitude for _, amplitude in partials)
    step = TWO_PI * frequency / rate
    for index in range(max(0, first), last):
        time = (index - first) / rate
        level = envelope(time, length, voice.attack, voice.decay_time, voice.sustain_level, voice.release)
        if level <= 0.0:
            continue
        phase = step * (index - first)
        if voice.vibrato_depth:
            phase += voice.vibrato_depth * math.sin(TWO_PI * 5.5 * time) * min(1.0, time / 0.3)
        value = 0.0
        for multiple, amplitude in partials:
            value += amplitude * math.sin(multiple * phase)
        value *= level * norm
        for channel, channel_gain in zip(channels, channel_gains):
            channel[index] += value * channel_gain


def add_kick(channels, rate, start, gain):
    """A short sine drop from 150 Hz to 50 Hz: the drum's body."""
    first = int(round(start * rate))
    length = int(0.18 * rate)
    phase = 0.0
    for offset in range(length):
        index = first + offset
        if index >= len(channels[0]):
            break
        time = offset / rate
        frequency = 50.0 + 100.0 * math.exp(-time / 0.03)
        phase += TWO_PI * frequency / rate
        value = math.sin(phase) * math.exp(-time / 0.05) * gain
        for channel in channels:
            channel[index] += value


def add_hat(channels, rng, rate, start, gain, pan=0.0, decay_time=0.012):
    """High-passed noise with an exponential decay: a closed hi-hat, or with a
    longer decay a splash cymbal."""
    first = int(round(start * rate))
    length = int(5.0 * decay_time * rate)
    previous_in = 0.0
    previous_out = 0.0
    angle = (pan + 1.0) * math.pi / 4.0
    channel_gains = (math.cos(angle), math.sin(angle)) if len(channels) == 2 else (1.0,)
    for offset in range(length):
        index = first + offset
        if index >= len(channels[0]):
            break
        noise = rng.uniform(-1.0, 1.0)
        high = 0.6 * (previous_out + noise - previous_in)
        previous_in, previous_out = noise, high
        value = high * math.exp(-offset / rate / decay_time) * gain
        for channel, channel_gain in zip(channels, channel_gains):
            channel[index] += value * channel_gain


def fade_out(channels, rate, seconds):
    """Brings the last `seconds` down to zero so the sound ends without a click."""
    count = min(len(channels[0]), int(seconds * rate))
    total = len(channels[0])
    for offset in range(count):
        gain = offset / count
        for channel in channels:
            channel[total - 1 - offset] *= gain


def normalise(channels, peak):
    """Scales every channel by one factor so the loudest sample has size `peak`."""
    loudest = max(abs(value) for channel in channels for value in channel)
    if loudest == 0.0:
        raise ValueError("cannot normalise a silent sound")
    factor = peak / loudest
    for channel in channels:
        for index in range(len(channel)):
            channel[index] *= factor


def to_pcm16(channels):
    """Interleaves the channels as signed 16-bit little-endian samples."""
    samples = array.array("h")
    for frame in zip(*channels):
        for value in frame:
            samples.append(max(-32768, min(32767, int(round(value * 32767.0)))))
    if sys.byteorder != "little":
        samples.byteswap()
    return samples.tobytes()


def seeded(seed):
    """The only source of randomness: a generator with a fixed seed."""
    return random.Random(seed)
