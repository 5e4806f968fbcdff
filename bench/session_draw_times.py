#!/usr/bin/env python3
"""Draw times of a whole recorded session, drawn loop by loop as the window draws it.

Runs the headless runner with --draw over the two recorded games
(tests/game_e2e/scripts/person_two_games.txt, loops 0 to 1290) once per scale and
prints, per scale, the median, p95, p99 and worst draw_us over every loop (a loop the
window would not redraw counts 0), each in copies of a frame (draw_us divided by the
median copy_us of the same run), then the loops over 4 ms and over the frame period.

    bench/session_draw_times.py [--binary build/src/app/tambelorina] [--scales 1 2 3 4]
                                [--no-cache] [--threads N] [--runs N] [--worst K]

--runs N runs each scale N times and keeps, per statistic, the median of the runs.
--worst K also names the K costliest loops of each scale (from the last run).
--screens also gives each screen's p99 and worst (from the last run): the preloader and
intro (main frames 1 to 269), the cross-fade (270 to 299), the title (300), the game
(301) and the win screen (302).
Exit status: 0, or 1 when a run fails.
"""

import argparse
import json
import math
import statistics
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SCRIPT = ROOT / "tests" / "game_e2e" / "scripts" / "person_two_games.txt"
LAST_LOOP = 1290
FRAME_PERIOD_US = 1_000_000 / 24


def percentile(sorted_values, share):
    """Nearest rank: the smallest value that at least `share` of the values do not exceed."""
    rank = max(1, math.ceil(share * len(sorted_values)))
    return sorted_values[rank - 1]


def run_session(binary, scale, keep_pictures, threads):
    command = [str(binary), "--headless", "--frames", str(LAST_LOOP), "--input", str(SCRIPT),
               "--trace", "-", "--draw", "--scale", str(scale)]
    if not keep_pictures:
        command.append("--no-cache")
    if threads:
        command += ["--threads", str(threads)]
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"{' '.join(command)} ended with status {done.returncode}: {done.stderr.strip()}")
    rows = [json.loads(line) for line in done.stdout.splitlines() if line.strip()]
    if len(rows) != LAST_LOOP + 1 or "draw_us" not in rows[0]:
        sys.exit(f"{' '.join(command)}: expected {LAST_LOOP + 1} records with draw_us, got {len(rows)}")
    return rows


def summarise(rows):
    draws = sorted(row["draw_us"] for row in rows)
    copy = statistics.median(row["copy_us"] for row in rows)
    return {
        "copy_us": copy,
        "median": percentile(draws, 0.50) / copy,
        "p95": percentile(draws, 0.95) / copy,
        "p99": percentile(draws, 0.99) / copy,
        "worst": draws[-1] / copy,
        "median_ms": percentile(draws, 0.50) / 1000,
        "p99_ms": percentile(draws, 0.99) / 1000,
        "worst_ms": draws[-1] / 1000,
        "over_4ms": sum(1 for d in draws if d > 4000),
        "over_period": sum(1 for d in draws if d > FRAME_PERIOD_US),
        "drawn": sum(1 for d in draws if d > 0),
    }


SCREENS = [("intro", 1, 269), ("cross-fade", 270, 299), ("title", 300, 300), ("game", 301, 301),
           ("win", 302, 302)]


def screen_lines(rows):
    copy = statistics.median(row["copy_us"] for row in rows)
    parts = []
    for name, first, last in SCREENS:
        draws = sorted(row["draw_us"] for row in rows if first <= (row["main_frame"] or 0) <= last)
        if draws:
            parts.append(f"{name} {len(draws)} loops p99 {percentile(draws, 0.99) / copy:.1f}"
                         f" worst {draws[-1] / copy:.1f}")
    return "      by screen: " + "; ".join(parts)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", type=Path, default=ROOT / "build" / "src" / "app" / "tambelorina")
    parser.add_argument("--scales", type=float, nargs="+", default=[1, 2, 3, 4])
    parser.add_argument("--no-cache", action="store_true", help="draw every object every loop")
    parser.add_argument("--threads", type=int, default=0,
                        help="drawing threads (default: the runner's own choice, one a core up to 8)")
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--worst", type=int, default=0)
    parser.add_argument("--screens", action="store_true")
    args = parser.parse_args()

    print(f"{'scale':>5} {'median':>7} {'p95':>7} {'p99':>7} {'worst':>7}   (copies of a frame)"
          f" {'>4ms':>5} {'>period':>7} {'drawn':>6} {'copy_us':>8} {'median_ms':>9} {'p99_ms':>7}"
          f" {'worst_ms':>8}")
    for scale in args.scales:
        summaries = []
        rows = []
        for _ in range(max(1, args.runs)):
            rows = run_session(args.binary, scale, not args.no_cache, args.threads)
            summaries.append(summarise(rows))
        s = {key: statistics.median(run[key] for run in summaries) for key in summaries[0]}
        print(f"{scale:>5g} {s['median']:>7.2f} {s['p95']:>7.2f} {s['p99']:>7.2f} {s['worst']:>7.2f}"
              f"{'':22} {s['over_4ms']:>5.0f} {s['over_period']:>7.0f} {s['drawn']:>6.0f}"
              f" {s['copy_us']:>8.1f} {s['median_ms']:>9.2f} {s['p99_ms']:>7.2f} {s['worst_ms']:>8.2f}")
        if args.screens:
            print(screen_lines(rows))
        if args.worst > 0:
            costliest = sorted(rows, key=lambda row: row["draw_us"], reverse=True)[:args.worst]
            copy = statistics.median(row["copy_us"] for row in rows)
            print("      costliest loops: " + ", ".join(
                f"{row['loop']} ({row['draw_us'] / copy:.1f})" for row in costliest))
    return 0


if __name__ == "__main__":
    sys.exit(main())
