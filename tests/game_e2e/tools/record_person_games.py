#!/usr/bin/env python3
"""Writes the input script of two games played as a person plays them.

The script waits on the title screen, taps JUGAR once, drives one anticlockwise lap with
the arrow buttons, waits on the win screen, taps reiniciar once and drives the same lap
again. Unlike plan_lap.py's one-loop taps, a press here lasts at least --min-press loops
and a finger rests at least --min-gap loops between two presses, as a thumb does; every
finger lands a few pixels away from the button's centre, lifts a little apart from where
it landed, and wobbles inside the button while a press lasts. Each point is checked with
`tambelorina probe`, so that every press lands on its button.

    record_person_games.py --binary build/src/app/tambelorina > ../scripts/person_two_games.txt

The lap is planned by plan_lap.py: a few loops at a time with a small model of the
car, corrected from the real program's trace. The second lap repeats the first one's
presses from its own set-up, since a game plays the same from whichever loop it starts.
Exits 1 when the lap does not win.
"""

import argparse
import json
import random
import subprocess
import sys

from plan_lap import BUTTONS, plan

PLAY_BUTTON = (109, 364)
RESTART_BUTTON = (272, 452)
NAMES = {"U": "bArriba", "D": "bAbajo", "R": "bDerecha", "L": "bIzquierda"}


class Hand:
    """Where a finger lands, wobbles and lifts: a few pixels around a button's centre."""

    def __init__(self, seed):
        self.random = random.Random(seed)

    def near(self, centre, reach):
        return (centre[0] + self.random.randint(-reach, reach), centre[1] + self.random.randint(-reach, reach))


def press_lines(hand, first, last, centre, reach=6):
    """A press from the gap after loop `first` to the gap after loop `last`."""
    down = hand.near(centre, reach)
    lines = ["%d down %d %d" % (first, down[0], down[1])]
    if last - first >= 6:
        wobble = hand.near(centre, reach)
        lines.append("%d move %d %d" % ((first + last) // 2, wobble[0], wobble[1]))
    up = hand.near(centre, reach)
    lines.append("%d up %d %d" % (last, up[0], up[1]))
    return lines


def lap_lines(hand, commands, setup_loop):
    lines, held, since = [], "N", 0
    for loop, command in commands:
        if held != "N":
            lines += press_lines(hand, since + setup_loop, loop + setup_loop, BUTTONS[held])
        held, since = command, loop
    return lines


def nearest_arrow(line):
    x, y = float(line.split()[2]), float(line.split()[3])
    return min(BUTTONS, key=lambda k: (BUTTONS[k][0] - x) ** 2 + (BUTTONS[k][1] - y) ** 2)


def check_points(binary, lines):
    """Every arrow touch of the lap must reach the arrow it is meant for."""
    touches = [line.split() for line in lines]
    points = [value for t in touches for value in (t[2], t[3])]
    answers = subprocess.run([binary, "probe"] + points, check=True, capture_output=True, text=True).stdout
    return [json.loads(line)["button"] for line in answers.splitlines()]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--speed", type=int, default=3)
    parser.add_argument("--min-press", type=int, default=3)
    parser.add_argument("--min-gap", type=int, default=2)
    parser.add_argument("--lookahead", type=float, default=30.0)
    parser.add_argument("--tolerance", type=float, default=10.0)
    parser.add_argument("--title-wait", type=int, default=38, help="loops on the title screen before the tap")
    parser.add_argument("--win-wait", type=int, default=52, help="loops on the win screen before the tap")
    parser.add_argument("--seed", type=int, default=2026)
    options = parser.parse_args()

    commands, trace, won = plan(options.binary, options.speed, min_press=options.min_press,
                                min_gap=options.min_gap, lookahead=options.lookahead,
                                tolerance=options.tolerance, last_loop=2500)
    if won is None:
        print("no win within 2500 loops", file=sys.stderr)
        return 1
    progress = [r["controlpaso"] for r in trace[301:won]]
    crashes = sum(r["sounds"].count("crash") for r in trace[301:won + 1])
    print("lap: control1 in loop %d, control2 in loop %d, the win in loop %d with the counter at %s, %d crashes"
          % (301 + progress.index(1) - 300, 301 + progress.index(2) - 300, won - 300, trace[won - 1]["contador"],
             crashes), file=sys.stderr)

    # From here on the presses count from the game's set-up, which plan() makes after loop 300.
    commands = [(loop - 300, command) for loop, command in commands]
    hand = Hand(options.seed)
    lap_length = won - 300  # the win comes this many loops after the set-up
    first_setup = 300 + options.title_wait
    second_setup = first_setup + lap_length + options.win_wait
    laps = [lap_lines(hand, commands, first_setup), lap_lines(hand, commands, second_setup)]
    for lap in laps:
        reached = check_points(options.binary, lap)
        expected = [NAMES[nearest_arrow(line)] for line in lap]
        if reached != expected:
            print("a touch misses its arrow: %s" % list(zip(lap, reached)), file=sys.stderr)
            return 1

    def tap(setup, centre):
        down, up = hand.near(centre, 4), hand.near(centre, 4)
        return ["%d down %d %d" % (setup - 3, down[0], down[1]), "%d up %d %d" % (setup, up[0], up[1])]

    out = ["# Two games played as a person plays them, from loop 0: the intro runs untouched,",
           "# JUGAR is tapped once the title screen has been up for a while, one anticlockwise lap",
           "# is driven with the arrow buttons (presses of %d loops or more, %d loops or more between"
           % (options.min_press, options.min_gap),
           "# them, fingers a few pixels off the centres), the win screen is read, reiniciar is",
           "# tapped once and the same lap is driven again.",
           "# Made by tools/record_person_games.py --seed %d." % options.seed,
           "# Set-ups after loops %d and %d; the wins come %d loops after each."
           % (first_setup, second_setup, lap_length),
           "",
           "# The title screen comes in loop 300."]
    out += tap(first_setup, PLAY_BUTTON)
    out += ["", "# First game."] + laps[0]
    out += ["", "# The win screen."] + tap(second_setup, RESTART_BUTTON)
    out += ["", "# Second game."] + laps[1]
    print("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
