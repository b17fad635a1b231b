#!/usr/bin/env bash
# CPU use of the real program while it analyses a live signal.
#
#   bench/cpu_usage.sh [--program PATH] [--seconds S] [--settle S] [--shots DIR] [--decode]
#                      [SAMPLES...]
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
# --decode first switches the window to "Decode CW" (which starts at 256 samples) and measures
# the decoder at each size instead; the sizes are then picked in the setup panel of decode mode.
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
decode=0
sizes=()
while (($#)); do
  case "$1" in
    --program) program=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --settle) settle=$2; shift 2 ;;
    --shots) shots=$2; shift 2 ;;
    --decode) decode=1; shift ;;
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
# shellcheck source=live_window.sh
source "$here/live_window.sh"
live_session_start

# An hour of tone plus noise, generated as it plays. sox feeds pacat through a pipe, so pacat's
# id is the one to stop; sox ends with the broken pipe.
sox -q -m "|sox -q -n -p synth 3600 sine 1000 vol 0.3" "|sox -q -n -p synth 3600 whitenoise vol 0.05" \
  -r 48000 -c 1 -b 16 -e signed -t raw - 2>/dev/null |
  pacat --playback --latency-msec=20 -d vsink --raw --rate=48000 --channels=1 --format=s16le &
signal_pid=$!

(cd "$work" && exec "$program") >"$work/program.log" 2>&1 &
program_pid=$!

live_window_wait "$program_pid" || { cat "$work/program.log" >&2; exit 1; }
sleep "$settle"
current=4096  # the start-up size
if ((decode)); then
  live_enter_decode || exit 1
  current=256
fi

clk_tck=$(getconf CLK_TCK)
for size in "${sizes[@]}"; do
  if [[ "$size" != "$current" ]]; then
    live_choose_size "$size" "${shots:+$shots/samples-$size.png}" || exit 1
    current=$size
  fi
  sleep "$settle"
  kill -0 "$program_pid" 2>/dev/null || { echo "cpu_usage.sh: the program ended" >&2; exit 1; }
  t0=$(date +%s.%N)
  c0=$(live_cpu_ticks "$program_pid")
  sleep "$seconds"
  c1=$(live_cpu_ticks "$program_pid")
  [[ -z "$shots" ]] || rig_screenshot "$shots/running-$size.png"
  t1=$(date +%s.%N)
  awk -v s="$size" -v c="$((c1 - c0))" -v t0="$t0" -v t1="$t1" -v hz="$clk_tck" 'BEGIN {
    e = t1 - t0
    printf "samples=%-5s cpu=%.1f %% of one core  (%d ticks in %.2f s, CLK_TCK %d)\n", s, 100 * c / hz / e, c, e, hz
  }'
done
