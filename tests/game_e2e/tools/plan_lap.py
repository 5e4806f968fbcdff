#!/usr/bin/env python3
"""Plans a lap of the circuit and prints it as input-script lines.

The lap scripts in ../scripts were made with this tool. It steers the car along the
middle of the lane, anticlockwise from the start, at a constant speed: it decides the
arrow commands a few loops at a time with a small model of the car, then plays the
script so far with the real program and reads the car's state from the trace before
deciding the next ones, so the model's errors never add up.

    plan_lap.py --binary build/src/app/tambelorina [--speed 3] [--pause-at 620 --pause 303]

With --pause-at, the car stops on the bottom straight at that loop (Down until -1, one
frame of Up), rests for --pause loops and drives on. Prints the script's lines and, on
standard error, the loops at which the lap passed control1, control2 and the line.
Exits 1 when no win comes within 2000 loops.
"""

import argparse
import json
import math
import os
import subprocess
import sys
import tempfile

BUTTONS = {"U": (184, 350), "D": (184, 400), "R": (212, 376), "L": (156, 376)}

# The middle of the lane, anticlockwise from the start.
LANE = [(261, 300), (261, 95), (250, 65), (225, 55), (110, 55), (70, 68), (55, 100), (55, 130), (52, 200),
        (100, 250), (160, 296), (130, 322), (80, 347), (40, 375), (30, 400), (45, 440), (120, 445), (225, 445),
        (258, 425), (261, 380), (261, 200)]
BOTTOM_STRAIGHT = 16  # the index of the lane segment that starts at (120, 445)


def script_lines(commands):
    """(loop, command) pairs, each command held from that loop's gap on, as script lines."""
    lines = ["300 down 109 364", "300 up 109 364"]
    held = None
    for loop, command in commands:
        if held is not None:
            lines.append("%d up %d %d" % ((loop,) + BUTTONS[held]))
            held = None
        if command != "N":
            lines.append("%d down %d %d" % ((loop,) + BUTTONS[command]))
            held = command
    return lines


def play(binary, commands, frames):
    with tempfile.TemporaryDirectory() as folder:
        script = os.path.join(folder, "lap.txt")
        trace = os.path.join(folder, "trace.jsonl")
        with open(script, "w") as handle:
            handle.write("\n".join(script_lines(commands)) + "\n")
        subprocess.run([binary, "--headless", "--frames", str(frames), "--input", script, "--trace", trace],
                       check=True)
        with open(trace) as handle:
            return [json.loads(line) for line in handle]


class Car:
    """The step and the speed rules; turns are taken about the registration point, which
    is close enough for a few loops."""

    def __init__(self, record):
        self.x = record["coche"]["x"]
        self.y = record["coche"]["y"]
        self.rotation = record["coche"]["rotation"]
        self.speed = record["velocidad"]

    def run(self, command):
        if self.speed != 0 and command in "LR":
            self.rotation += 6 if command == "R" else -6
        if command == "U":
            self.speed += 1
        elif command == "D":
            if self.speed > 5:
                self.speed = 5
            if 0 < self.speed <= 5:
                self.speed -= 1
            if self.speed < -5:
                self.speed = -5
            if -5 <= self.speed <= 0:
                self.speed -= 1
        theta = self.rotation * 0.017453
        self.x += -math.sin(theta) * self.speed
        self.y += math.cos(theta) * self.speed


class Lane:
    def __init__(self, segment=0):
        self.segment = segment

    def target(self, x, y, lookahead):
        """The point `lookahead` px further along the lane than the car's projection on it."""
        while self.segment < len(LANE) - 2 and self._along(x, y) > 1.0:
            self.segment += 1
        (ax, ay), (bx, by) = LANE[self.segment], LANE[self.segment + 1]
        t = max(0.0, self._along(x, y))
        cx, cy = ax + t * (bx - ax), ay + t * (by - ay)
        left, index = lookahead, self.segment
        while True:
            bx, by = LANE[index + 1]
            length = math.hypot(bx - cx, by - cy)
            if length >= left or index + 2 >= len(LANE):
                share = min(1.0, left / length) if length > 0 else 0.0
                return cx + (bx - cx) * share, cy + (by - cy) * share
            left -= length
            cx, cy, index = bx, by, index + 1

    def _along(self, x, y):
        (ax, ay), (bx, by) = LANE[self.segment], LANE[self.segment + 1]
        dx, dy = bx - ax, by - ay
        return ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)


def decide(car, lane, speed, lookahead=25.0, tolerance=4.5):
    tx, ty = lane.target(car.x, car.y, lookahead)
    theta = math.radians(car.rotation)
    fx, fy = -math.sin(theta), math.cos(theta)
    error = math.degrees(math.atan2(ty - car.y, tx - car.x) - math.atan2(fy, fx))
    error = (error + 180.0) % 360.0 - 180.0
    if car.speed != 0 and abs(error) > tolerance:
        return "R" if error > 0 else "L"
    if car.speed < speed:
        return "U"
    if car.speed > speed:
        return "D"
    return "N"


def plan(binary, speed, pause_at=None, pause=0, chunk=4, last_loop=2000, min_press=1, min_gap=0,
         lookahead=25.0, tolerance=4.5):
    """The lap's (loop, command) pairs, the trace and the loop of the win (None without one).

    A press lasts at least `min_press` loops; with `min_gap` above 0 a finger rests that
    many loops between two presses and lifts before it moves to another arrow, as a thumb
    does."""
    commands, lane, loop = [], Lane(), 301
    trace = play(binary, commands, loop)
    held, age = "N", min_gap
    while loop < last_loop:
        if pause_at is not None and loop >= pause_at:
            # Stop on the straight: Down until -1, one frame of Up, rest, Up to speed again.
            start = loop
            commands += [(start, "D"), (start + 3, "U"), (start + 4, "N"), (start + 4 + pause, "U"),
                         (start + 4 + pause + int(speed), "N")]
            loop = start + 4 + pause + int(speed)
            lane.segment = BOTTOM_STRAIGHT
            pause_at, held, age = None, "N", min_gap
            trace = play(binary, commands, loop)
            continue
        car = Car(trace[loop])
        for step in range(chunk):
            wanted = decide(car, lane, speed, lookahead, tolerance)
            keep = (held != "N" and age < min_press) or (held == "N" and age < min_gap)
            if not keep and wanted != held:
                lifts_first = min_gap > 0 and held != "N" and wanted != "N"
                command = "N" if lifts_first else wanted
                commands.append((loop + step, command))
                held, age = command, 0
            car.run(held)
            age += 1
        loop += chunk
        trace = play(binary, commands, loop)
        won = next((record["loop"] for record in trace if record["main_frame"] == 302), None)
        if won is not None:
            commands = [c for c in commands if c[0] < won]
            if commands and commands[-1][1] != "N":
                commands.append((won, "N"))
            return commands, trace, won
    return commands, trace, None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--speed", type=int, default=3)
    parser.add_argument("--pause-at", type=int)
    parser.add_argument("--pause", type=int, default=0)
    options = parser.parse_args()
    commands, trace, won = plan(options.binary, options.speed, options.pause_at, options.pause)
    if won is None:
        print("no win within 2000 loops", file=sys.stderr)
        return 1
    progress = [record["controlpaso"] for record in trace[301:won]]
    print("control1 in loop %d, control2 in loop %d, the win in loop %d"
          % (301 + progress.index(1), 301 + progress.index(2), won), file=sys.stderr)
    print("\n".join(script_lines(commands)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
