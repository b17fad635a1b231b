#!/usr/bin/env bash
# The real program records a 1000 Hz tone from the virtual microphone of a private PulseAudio
# server and draws the trace's peak at 1000 Hz on its 0..3000 Hz axis (within one division).
# Usage: spectrum_tone_e2e.sh PATH/TO/sonavista
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
source "$here/pulse_rig.sh"
rig_name_failures
rig_start
pid=
stop_all() {
  [[ -z $pid ]] || kill "$pid" 2>/dev/null || true
  rig_stop
}
trap stop_all EXIT
cd "$RIG_DIR"

sox -n -r 48000 -c 1 -b 16 tone.wav synth 120 sine 1000 vol 0.5
rig_play tone.wav 2>/dev/null &
player=$!
"$program" >program.log 2>&1 &
pid=$!

# Takes a screenshot and measures the peak; succeeds once it lies within one division
# (100 of 1000) of 1000 Hz, which is plot x 333.3 on 0..3000 Hz.
measured="no screenshot yet"
peak_at_1000_hz() {
  rig_screenshot shot.png || return 1
  local left top width height plot_x
  read -r left top width height < <(python3 "$here/plot_frame.py" shot.png 2>/dev/null) || {
    measured="no plot frame on the screen"
    return 1
  }
  read -r _ _ plot_x < <(python3 "$here/find_peak_x.py" shot.png "$left" "$top" "$width" \
    "$height" 2>/dev/null) || {
    measured="plot frame ${width}x${height}+${left}+${top}, no trace in it"
    return 1
  }
  measured="plot frame ${width}x${height}+${left}+${top}, peak at plot x $plot_x"
  python3 -c "import sys; sys.exit(0 if abs(float('$plot_x') - 1000 / 3) < 100 else 1)"
}
waited=0
wait_for "the trace's peak within one division of 1000 Hz (plot x 333.3)" 60 peak_at_1000_hz ||
  waited=$?
echo "$measured (1000 Hz is 333.3)"
cp shot.png "${SONAVISTA_E2E_SHOTS:-/tmp}/spectrum_tone.png" 2>/dev/null || true
kill "$pid" "$player" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
if ((waited)); then
  echo "FAIL: the peak is not within one division of 1000 Hz" >&2
  cat program.log >&2
  exit 1
fi
echo "PASS"
