#!/usr/bin/env bash
# CPU use of the real program while it analyses a live signal.
#
#   bench/cpu_usage.sh [--program PATH] [--seconds S] [--settle S] [--shots DIR] [SAMPLES...]
#
# Starts the end-to-end rig (tests/e2e/pulse_rig.sh: private PulseAudio with the virtual
# microphone "vin", and Xvfb), plays a 1000 Hz tone in white noise into "vin", starts the
# program in a temporary working folder and lets it settle in its start-up state (analyzer,
# 48000 Hz, 4096 samples). For each SAMPLES value (default: 4096) it picks that size through
# the window like a user (menu "Setup", the Samples box, "Close Setup"), waits --settle seconds
# (default 3), then reads the program's utime + stime from /proc/PID/stat over --seconds
# (default 12) and prints the share of one core:
#
#   samples=4096  cpu=1.9 % of one core  (23 ticks in 12.01 s, CLK_TCK 100)
#
# --shots DIR keeps screenshots of each size picked (samples-N.png: the setup panel with the
# Samples box showing the new size, just before the panel is closed again) and of the window
# during each measurement (running-N.png). --program defaults to build/sonavista of this checkout.
#
# Example, from the top of the checkout:
#   bench/cpu_usage.sh --program build-perf/sonavista --shots /tmp/shots 64 4096 16384
#
# Needs: Xvfb, xdotool, x11-utils (xwininfo), pulseaudio, pulseaudio-utils (pacat, pactl), sox,
# imagemagick (import).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
program=$here/../build/sonavista
seconds=12
settle=3
shots=
sizes=()
while (($#)); do
  case "$1" in
    --program) program=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --settle) settle=$2; shift 2 ;;
    --shots) shots=$2; shift 2 ;;
    -h | --help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    -*) echo "cpu_usage.sh: unknown option $1" >&2; exit 2 ;;
    *) sizes+=("$1"); shift ;;
  esac
done
((${#sizes[@]})) || sizes=(4096)
program=$(realpath "$program")
[[ -x "$program" ]] || { echo "cpu_usage.sh: no program at $program" >&2; exit 1; }
[[ -z "$shots" ]] || mkdir -p "$shots"

# shellcheck source=../tests/e2e/pulse_rig.sh
source "$here/../tests/e2e/pulse_rig.sh"
rig_start
work=$(mktemp -d)
signal_pid=
program_pid=
cleanup() {
  # Every step runs, whatever the one before returned (wait reports the killed process's status).
  set +e
  if [[ -n "$program_pid" ]]; then
    kill "$program_pid" 2>/dev/null
    wait "$program_pid" 2>/dev/null
  fi
  if [[ -n "$signal_pid" ]]; then
    kill "$signal_pid" 2>/dev/null
    wait "$signal_pid" 2>/dev/null
  fi
  rm -rf "$work"
  rig_stop
}
trap cleanup EXIT

# An hour of tone plus noise, generated as it plays. sox feeds pacat through a pipe, so pacat's
# id is the one to stop; sox ends with the broken pipe.
sox -q -m "|sox -q -n -p synth 3600 sine 1000 vol 0.3" "|sox -q -n -p synth 3600 whitenoise vol 0.05" \
  -r 48000 -c 1 -b 16 -e signed -t raw - 2>/dev/null |
  pacat --playback --latency-msec=20 -d vsink --raw --rate=48000 --channels=1 --format=s16le &
signal_pid=$!

(cd "$work" && exec "$program") >"$work/program.log" 2>&1 &
program_pid=$!

window=
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name '^Sonavista$' 2>/dev/null | head -n1) || true
  [[ -n "$window" ]] && break
  sleep 0.1
done
[[ -n "$window" ]] || { echo "cpu_usage.sh: the window did not appear" >&2; cat "$work/program.log" >&2; exit 1; }
sleep "$settle"

# Window-relative click. Without a window manager the window sits at the screen's top left.
click() {
  xdotool mousemove --window "$window" "$1" "$2" click 1
  sleep 0.5
}

# The entries of the Samples box, top to bottom.
box_entries=(16384 8192 4096 2048 1024 512 256 128 64)

# The menu bar's height at the default font: the client area starts below it.
menu_bar=20

# The program's mapped top-level windows: the main window, plus the list of a combo box while
# it is open.
open_windows() {
  xwininfo -root -tree | grep -c '"Sonavista": ("sonavista" "Sonavista")' || true
}

choose_size() {
  local size=$1 index=-1 i
  for i in "${!box_entries[@]}"; do [[ "${box_entries[$i]}" == "$size" ]] && index=$i; done
  ((index >= 0)) || { echo "cpu_usage.sh: $size is not an entry of the Samples box" >&2; exit 2; }
  click 25 10  # "Setup" opens the setup panel
  # cboBins sits at 6300,975 layout units (15 per pixel) in the client area under the menu bar,
  # 1500 x 315 units: 420,65 px plus the menu bar, 100 x 21 px. It shows its text in a read-only
  # line edit; the arrow button at its right end opens the list. Try again if the list does not
  # open at once.
  for _ in 1 2 3; do
    xdotool mousemove --window "$window" 510 $((75 + menu_bar)) mousedown 1
    sleep 0.2
    xdotool mouseup 1
    sleep 0.8
    (($(open_windows) >= 2)) && break
  done
  (($(open_windows) >= 2)) || { echo "cpu_usage.sh: the Samples list did not open" >&2; exit 1; }
  # In the open list: to the first entry, down to the wanted one, take it.
  xdotool key --delay 100 Home
  for ((i = 0; i < index; ++i)); do xdotool key --delay 100 Down; done
  xdotool key --delay 100 Return
  sleep 0.5
  [[ -z "$shots" ]] || rig_screenshot "$shots/samples-$size.png"
  click 25 10  # "Close Setup"
}

clk_tck=$(getconf CLK_TCK)
# utime + stime of the whole process (every thread), in clock ticks; the fields after the
# command name, which may itself hold spaces or parentheses.
cpu_ticks() {
  local stat
  stat=$(<"/proc/$program_pid/stat")
  stat=${stat##*) }
  awk '{ print $12 + $13 }' <<<"$stat"
}

current=4096  # the start-up size
for size in "${sizes[@]}"; do
  if [[ "$size" != "$current" ]]; then
    choose_size "$size"
    current=$size
  fi
  sleep "$settle"
  kill -0 "$program_pid" 2>/dev/null || { echo "cpu_usage.sh: the program ended" >&2; exit 1; }
  t0=$(date +%s.%N)
  c0=$(cpu_ticks)
  sleep "$seconds"
  c1=$(cpu_ticks)
  [[ -z "$shots" ]] || rig_screenshot "$shots/running-$size.png"
  t1=$(date +%s.%N)
  awk -v s="$size" -v c="$((c1 - c0))" -v t0="$t0" -v t1="$t1" -v hz="$clk_tck" 'BEGIN {
    e = t1 - t0
    printf "samples=%-5s cpu=%.1f %% of one core  (%d ticks in %.2f s, CLK_TCK %d)\n", s, 100 * c / hz / e, c, e, hz
  }'
done
