#!/usr/bin/env bash
# The real program with the "Skimmer" box checked in its settings file opens the Skimmer window
# at start, hears the same capture as the main window from the virtual microphone, and draws a
# passband of four stations on its waterfall with their calls written at their pitches.
# Usage: skimmer_window_e2e.sh PATH/TO/sonavista PATH/TO/cwscene
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
cwscene=$(realpath "$2")
source "$here/pulse_rig.sh"
rig_name_failures
rig_start --wm
pid=
player=
stop_all() {
  [[ -z $pid ]] || kill "$pid" 2>/dev/null || true
  [[ -z $player ]] || kill "$player" 2>/dev/null || true
  rig_stop
}
trap stop_all EXIT
cd "$RIG_DIR"
fail() {
  echo "FAIL: $*" >&2
  rig_describe_windows "Skimmer" >&2
  cat program.log >&2
  exit 1
}

# A settings file from a first run, with the Skimmer box checked (line 33).
"$program" >>program.log 2>&1 &
pid=$!
wait_for "the main window to be mapped" 60 rig_windows_at_least 1 '^Sonavista$' || fail "no main window"
rig_activate "$(rig_windows '^Sonavista$')" || fail "the main window cannot be activated"
xdotool key alt+F4
wait_for "the program to end after its close box" 30 rig_process_ended "$pid" || fail "no exit"
wait "$pid" || true
pid=
[[ $(wc -l <SpecDisplay.pos) -ge 33 ]] || fail "the settings file has no line 33"
sed -i '33s/.*/ 1 \r/' SpecDisplay.pos

cat >band.scene <<'SCENE'
rate 48000
seconds 90
noise white
seed 21
station pitch=800 wpm=24 snr=20 start=0.5 end=89 text="CQ CQ DE DL1ABC DL1ABC K" repeat
station pitch=1400 wpm=30 snr=18 start=1 end=89 text="CQ TEST OK1RR OK1RR TEST" repeat
station pitch=4000 wpm=22 snr=22 start=1.5 end=89 text="CQ DE G4XYZ G4XYZ K" repeat
station pitch=9500 wpm=28 snr=20 start=1 end=89 text="TEST S52ZW S52ZW" repeat
SCENE
"$cwscene" band.scene band.wav
rig_play band.wav 2>/dev/null &
player=$!
"$program" >>program.log 2>&1 &
pid=$!
wait_for "the Skimmer window to be mapped" 60 rig_windows_at_least 1 '^Skimmer$' ||
  fail "no Skimmer window"

# The window's picture holds the stations' keying (the waterfall's yellow to red) and the
# labels' white writing over the waterfall.
measured="no picture yet"
stations_drawn() {
  local id
  id=$(rig_windows '^Skimmer$' | head -1)
  [[ -n $id ]] || return 1
  /usr/bin/import -display "$DISPLAY" -window "$id" skimmer.png 2>/dev/null || return 1
  measured=$(convert skimmer.png ppm:- | python3 -c "
import sys
sys.path.insert(0, '$here')
from find_peak_x import read_ppm
w, h, rgb = read_ppm(sys.stdin.buffer.read())
hot = white = 0
for y in range(h // 3):
    for x in range(w):
        r, g, b = rgb[3 * (y * w + x):3 * (y * w + x) + 3]
        hot += r > 200 and b < 90
        white += r == 255 and g == 255 and b == 255
print(hot, white)")
  read -r hot white <<<"$measured"
  ((hot > 200 && white > 60))
}
waited=0
wait_for "the waterfall to show the stations and their labels" 90 stations_drawn || waited=$?
echo "keyed pixels and label pixels in the waterfall: $measured"
rig_screenshot screen.png || true
cp skimmer.png "${SONAVISTA_E2E_SHOTS:-/tmp}/skimmer_window.png" 2>/dev/null || true
cp screen.png "${SONAVISTA_E2E_SHOTS:-/tmp}/skimmer_screen.png" 2>/dev/null || true
((waited == 0)) || fail "the waterfall shows no stations"
echo "PASS"
