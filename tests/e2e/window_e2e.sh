#!/usr/bin/env bash
# Plays the real window on a virtual X display: waits for the title screen, measures
# the CPU the program takes while it waits there and checks that the audio device is
# closed meanwhile, clicks "JUGAR", checks that the game screen shows, holds the up
# arrow and checks that the car drove up, and closes the program, which must end with
# status 0.
#
#   window_e2e.sh PATH_TO_TAMBELORINA
#
# Exit status: 0 passed, 1 failed, 77 skipped (xvfb-run, xdotool or ImageMagick missing).
# On a failure, or with WINDOW_E2E_KEEP=1, the screenshots and the program's messages
# are kept and their folder named.
set -euo pipefail

binary=${1:?usage: window_e2e.sh PATH_TO_TAMBELORINA}

for tool in xvfb-run xauth xdotool import convert compare; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/install-deps.sh --test)"
    exit 77
  fi
done

# The rest runs inside a virtual display as tall as a phone, so that the window at
# scale 2 (640 x 960) fits whole.
if [[ -z "${WINDOW_E2E_DISPLAY_READY:-}" ]]; then
  WINDOW_E2E_DISPLAY_READY=1 exec xvfb-run -a -s "-screen 0 720x1280x24" bash "$0" "$@"
fi

scale=2
work=$(mktemp -d "${TMPDIR:-/tmp}/window_e2e.XXXXXX")
program_pid=""
finish() {
  local status=$?
  if [[ -n "$program_pid" ]] && kill -0 "$program_pid" 2>/dev/null; then
    kill -TERM "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
  fi
  if [[ $status -eq 0 && -z "${WINDOW_E2E_KEEP:-}" ]]; then
    rm -rf "$work"
  else
    echo "screenshots and messages kept in $work"
  fi
}
trap finish EXIT

fail() {
  echo "FAIL: $*"
  if [[ -s "$work/stderr" ]]; then
    echo "--- the program's messages:"
    cat "$work/stderr"
  fi
  exit 1
}

# ---- looking at the window ------------------------------------------------------------

shot() {  # shot NAME: a screenshot of the window, $work/NAME.png
  import -window "$window" "$work/$1.png" || fail "could not take the screenshot $1"
}

# The colour at a stage point as "R G B", 0 to 255, read from a screenshot of the window.
stage_pixel() {  # stage_pixel SHOT X Y
  local x y
  x=$(awk -v v="$2" -v s="$scale" 'BEGIN { printf "%d", v * s }')
  y=$(awk -v v="$3" -v s="$scale" 'BEGIN { printf "%d", v * s }')
  convert "$work/$1.png" -format "%[fx:round(255*p{$x,$y}.r)] %[fx:round(255*p{$x,$y}.g)] %[fx:round(255*p{$x,$y}.b)]" info:
}

# Whether a stage point shows a colour, within a tolerance on each channel.
looks_like() {  # looks_like SHOT X Y RRGGBB TOLERANCE
  local r g b
  read -r r g b < <(stage_pixel "$1" "$2" "$3")
  awk -v r="$r" -v g="$g" -v b="$b" -v hex="$4" -v tol="$5" 'BEGIN {
    split("0123456789ABCDEF", digits, "")
    for (i = 1; i <= 16; i++) value[digits[i]] = i - 1
    hex = toupper(hex)
    want[1] = value[substr(hex, 1, 1)] * 16 + value[substr(hex, 2, 1)]
    want[2] = value[substr(hex, 3, 1)] * 16 + value[substr(hex, 4, 1)]
    want[3] = value[substr(hex, 5, 1)] * 16 + value[substr(hex, 6, 1)]
    got[1] = r; got[2] = g; got[3] = b
    for (i = 1; i <= 3; i++) if (got[i] - want[i] > tol || want[i] - got[i] > tol) exit 1
    exit 0
  }'
}

expect_colour() {  # expect_colour SHOT X Y RRGGBB TOLERANCE WHAT
  looks_like "$1" "$2" "$3" "$4" "$5" ||
    fail "$6: stage point ($2, $3) of $1.png is $(stage_pixel "$1" "$2" "$3"), not #$4"
}

# The centre of the car's red paint inside a box of the stage, as "X Y" in stage
# pixels, or nothing when no red pixel is there.
red_centroid() {  # red_centroid SHOT X Y WIDTH HEIGHT
  local left top width height
  left=$(( $2 * scale )); top=$(( $3 * scale )); width=$(( $4 * scale )); height=$(( $5 * scale ))
  convert "$work/$1.png" -crop "${width}x${height}+${left}+${top}" +repage -depth 8 txt:- |
    awk -F'[ ,:()]+' -v left="$left" -v top="$top" -v s="$scale" '
      /^#/ { next }
      $3 > 150 && $4 < 90 && $5 < 90 { sx += $1; sy += $2; n++ }
      END { if (n > 0) printf "%.1f %.1f %d\n", (left + sx / n) / s, (top + sy / n) / s, n }'
}

# ---- start ----------------------------------------------------------------------------

started=$(date +%s.%N)
SDL_AUDIODRIVER=dummy "$binary" --scale "$scale" 2>"$work/stderr" &
program_pid=$!

window=""
for _ in $(seq 1 50); do
  window=$(xdotool search --name '^tambelorina$' 2>/dev/null | head -n 1 || true)
  [[ -n "$window" ]] && break
  kill -0 "$program_pid" 2>/dev/null || fail "the program ended before its window opened"
  sleep 0.2
done
[[ -n "$window" ]] || fail "no window named tambelorina after 10 s"

read -r width height < <(xdotool getwindowgeometry "$window" | awk '/Geometry/ { split($2, size, "x"); print size[1], size[2] }')
[[ "$width" == $((320 * scale)) && "$height" == $((480 * scale)) ]] ||
  fail "the window is ${width}x${height}, not $((320 * scale))x$((480 * scale))"

# ---- the title screen -----------------------------------------------------------------

# The intro lasts 300 frames, 12.5 s. The title screen stands still: two screenshots
# alike after that time, with the title screen's sky at its left edge.
title_seen=""
sleep 12
for _ in $(seq 1 20); do
  shot "title_before"
  sleep 0.5
  shot "title"
  if [[ $(compare -metric AE "$work/title_before.png" "$work/title.png" null: 2>&1 || true) == 0 ]] &&
    looks_like title 10 150 A4DAF5 30; then
    title_seen=yes
    break
  fi
done
[[ -n "$title_seen" ]] || fail "the picture never came to rest on the title screen"
elapsed=$(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
echo "title screen at ${elapsed} s"

# ---- idle CPU on the title screen -----------------------------------------------------

# The CPU time of each of the program's threads from the scheduler's own accounting, in
# nanoseconds, one "ID NAME NANOSECONDS" line a thread. /proc/PID/stat counts whole clock
# ticks, too coarse for a share under 1 % of a short sample. Nothing where the kernel
# keeps no such accounting.
thread_cpu_ns() {
  local task ns
  for task in /proc/"$program_pid"/task/*; do
    ns=$(awk '{ print $1 }' "$task/schedstat" 2>/dev/null) || continue
    echo "${task##*/} $(tr -d ' ' <"$task/comm" 2>/dev/null) $ns"
  done
}
# Percent of one core over the sample, from two looks: all threads, then SDL's audio
# threads alone. A thread that started meanwhile counts whole; one that ended meanwhile
# (the audio device closing late) cannot be counted, at most what it took in the sample.
shares() {  # shares BEFORE_FILE AFTER_FILE
  awk -v s="$sample_seconds" '
    NR == FNR { before[$1] = $3; next }
    { spent = $3 - ($1 in before ? before[$1] : 0); total += spent; if ($2 ~ /^SDLAudio/) audio += spent }
    END { printf "%.2f %.2f\n", 100 * total / 1e9 / s, 100 * audio / 1e9 / s }' "$1" "$2"
}
sample_seconds=10
thread_cpu_ns >"$work/cpu_before"
sleep "$sample_seconds"
thread_cpu_ns >"$work/cpu_after"
read -r idle_percent audio_percent < <(shares "$work/cpu_before" "$work/cpu_after")
echo "idle CPU on the title screen: ${idle_percent} % of one core (${audio_percent} % of it in the audio" \
  "device's thread)"
# Nothing has played for seconds: the audio device is closed, and its thread, which
# would mix silence 43 times a second, gone.
if grep -q ' SDLAudio' "$work/cpu_after"; then
  fail "the audio device is still open on the silent title screen: $(tr '\n' ' ' <"$work/cpu_after")"
fi
# The aim is under 1 %, which the title screen keeps on a quiet machine (0.3 to 0.9 %
# measured). The bound is looser, since each of the 24 wake-ups a second costs about twice
# as much on a virtual machine busy with other work (0.9 to 1.9 % measured), yet a title
# screen drawn afresh every frame (some 10 % at scale 2) fails it.
awk -v p="$idle_percent" 'BEGIN { exit !(p < 3) }' || fail "the title screen takes ${idle_percent} % of a core while it waits"

# ---- play -----------------------------------------------------------------------------

# "JUGAR" at stage (109, 364).
xdotool mousemove --window "$window" $((109 * scale)) $((364 * scale)) click 1
sleep 1
shot "game"
looks_like game 10 150 A4DAF5 30 && fail "the title screen's sky still shows after the click on JUGAR"
expect_colour game 100 140 7C8D3D 20 "grass inside the track on the game screen"
expect_colour game 60 300 7C8D3D 20 "grass beside the track on the game screen"
expect_colour game 240 200 606060 30 "asphalt of the right straight on the game screen"
expect_colour game 120 230 606060 30 "asphalt of the left bend on the game screen"
# The car stands at (261, 296), heading up the right straight.
car_box="240 200 50 140"
car_before=$(red_centroid game $car_box)
[[ -n "$car_before" ]] || fail "no red car at its start on the game screen"
echo "car at (${car_before% *}) before driving"

# Hold the up arrow (bArriba, stage (184.5, 350)) for half a second: the car speeds up
# by one pixel a frame, which takes it some 80 pixels up the straight.
xdotool mousemove --window "$window" $((184 * scale + 1)) $((350 * scale)) mousedown 1
sleep 0.5
xdotool mouseup 1
shot "driven"
car_box="240 0 50 340"
car_after=$(red_centroid driven $car_box)
[[ -n "$car_after" ]] || fail "the red car is gone after driving"
echo "car at (${car_after% *}) after driving"
awk -v before="$car_before" -v after="$car_after" 'BEGIN {
  split(before, b, " "); split(after, a, " ")
  exit !(a[2] < b[2] - 20 && a[1] - b[1] < 5 && b[1] - a[1] < 5)
}' || fail "the car did not drive up the straight: from ($car_before) to ($car_after)"

# ---- close ----------------------------------------------------------------------------

kill -TERM "$program_pid"
status=0
wait "$program_pid" || status=$?
program_pid=""
[[ $status -eq 0 ]] || fail "the program ended with status $status when asked to close"
if [[ -s "$work/stderr" ]]; then
  fail "the program wrote messages: $(head -c 500 "$work/stderr")"
fi
echo "PASS"
