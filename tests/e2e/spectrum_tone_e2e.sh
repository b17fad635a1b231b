#!/usr/bin/env bash
# The real program records a 1000 Hz tone from the virtual microphone of a private PulseAudio
# server and draws the trace's peak at 1000 Hz on its 0..3000 Hz axis (within one division).
# Usage: spectrum_tone_e2e.sh PATH/TO/sonavista
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
source "$here/pulse_rig.sh"
rig_start
trap rig_stop EXIT
cd "$RIG_DIR"

sox -n -r 48000 -c 1 -b 16 tone.wav synth 15 sine 1000 vol 0.5
rig_play tone.wav 2>/dev/null &
player=$!
"$program" >program.log 2>&1 &
pid=$!
sleep 5
rig_screenshot shot.png
cp shot.png "${SONAVISTA_E2E_SHOTS:-/tmp}/spectrum_tone.png" 2>/dev/null || true
kill "$pid" "$player" 2>/dev/null || true
wait "$pid" 2>/dev/null || true

read -r left top width height < <(python3 "$here/plot_frame.py" shot.png)
read -r _ _ plot_x < <(python3 "$here/find_peak_x.py" shot.png "$left" "$top" "$width" "$height")
# 1000 Hz on 0..3000 Hz is plot x 333.3; one division is 100.
echo "plot frame ${width}x${height}+${left}+${top}, peak at plot x $plot_x (1000 Hz is 333.3)"
python3 -c "import sys; sys.exit(0 if abs(float('$plot_x') - 1000 / 3) < 100 else 1)" || {
  echo "FAIL: the peak is not within one division of 1000 Hz" >&2
  cat program.log >&2
  exit 1
}
echo "PASS"
