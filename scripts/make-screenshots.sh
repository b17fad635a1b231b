#!/usr/bin/env bash
# Makes the README's screenshots with the end-to-end test rig (virtual display with openbox,
# private PulseAudio server) and the program of the dev build:
#
#   docs/screenshots/analyzer.png    the analyzer showing a receiver's noise passband with a
#                                    strong and a weak carrier
#   docs/screenshots/decode-cw.png   "Decode CW" after a CQ call at 20 words per minute
#
# Each step waits for what it needs (the window, the trace's peak, the decode-mode layout) with
# a deadline, and says what it waited for when it gives up.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
e2e=$repo/tests/e2e
out=$repo/docs/screenshots
scripts/install-deps.sh test
[[ -f build/build.ninja ]] || cmake --preset dev >/dev/null
cmake --build build --target sonavista cwgen
program=$repo/build/sonavista
cwgen=$repo/build/tools/cwgen/cwgen
mkdir -p "$out"

source "$e2e/pulse_rig.sh"
pid=
cleanup() {
  if [[ -n $pid ]]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rig_stop
}
trap cleanup EXIT
rig_start --wm
cd "$RIG_DIR"

give_up() {
  echo "make-screenshots: $*" >&2
  [[ -f program.log ]] && cat program.log >&2
  exit 1
}

# Starts the program with empty settings and waits for its window; sets $pid and $window.
start_program() {
  rm -f SpecDisplay.pos NotesF.txt
  "$program" >program.log 2>&1 &
  pid=$!
  wait_for "a visible window titled 'Sonavista'" 60 program_window || give_up "no window"
  window=$(xdotool search --onlyvisible --pid "$pid" --name '^Sonavista$' | head -n1)
  xdotool windowmove --sync "$window" 40 40
}

program_window() { xdotool search --onlyvisible --pid "$pid" --name '^Sonavista$' >/dev/null 2>&1; }

stop_program() {
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
}

# The window with its frame, as a desktop user sees it.
shoot() {
  /usr/bin/import -frame -window "$window" "$1"
  /usr/bin/convert "$1" -strip "$1"
  echo "wrote $1"
}

# 1. The analyzer: noise shaped like a receiver's 300-2700 Hz passband, a carrier at 700 Hz
#    and a weak one at 1800 Hz.
sox -q -n -r 48000 -c 1 -b 16 passband.wav synth 60 whitenoise vol 0.02 sinc 300-2700
sox -q -n -r 48000 -c 1 -b 16 strong.wav synth 60 sine 700 vol 0.3
sox -q -n -r 48000 -c 1 -b 16 weak.wav synth 60 sine 1800 vol 0.02
sox -q -m -v 1 passband.wav -v 1 strong.wav -v 1 weak.wav analyzer.wav
start_program
# paplay itself in the background (not through rig_play), so that it can be stopped by its id.
paplay --latency-msec=20 -d vsink analyzer.wav &
player=$!
# The plot's grid, and the trace's highest point within a fifth of a division of 700 Hz.
peak_at_700_hz() {
  local left top width height plot_x
  rig_screenshot screen.png &&
    read -r left top width height < <(python3 "$e2e/plot_frame.py" screen.png) &&
    read -r _ _ plot_x < <(python3 "$e2e/find_peak_x.py" screen.png "$left" "$top" "$width" \
      "$height") &&
    python3 -c "import sys; sys.exit(abs($plot_x - 1000 * 700 / 3000) > 20)"
} 2>/dev/null
wait_for "the trace's peak at 700 Hz" 60 peak_at_700_hz || give_up "no peak"
shoot "$out/analyzer.png"
stop_program
kill "$player" 2>/dev/null || true
wait "$player" 2>/dev/null || true

# 2. Decode CW. The menu command sits in the menu bar; decode mode makes the window taller.
"$cwgen" --wpm 20 --pitch 700 --snr 30 --lead 1500 --out cq.wav \
  "VVV VVV CQ CQ CQ DE DL1ABC DL1ABC PSE K" >/dev/null
start_program
window_height() { xdotool getwindowgeometry "$window" | awk '/Geometry/ {split($2, s, "x"); print s[2]}'; }
height_changed() { [[ $(window_height) != "$height_before" ]]; }
height_before=$(window_height)
# "Decode CW" is the third entry of the menu bar, 175 pixels from the window's left edge.
xdotool mousemove --window "$window" 175 8 click 1
wait_for "the decode-mode layout after clicking 'Decode CW'" 30 height_changed || give_up "no decode mode"
xdotool windowmove --sync "$window" 40 40
rig_play cq.wav
shoot "$out/decode-cw.png"
stop_program
