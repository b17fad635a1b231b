#!/usr/bin/env bash
# Speed of `sonavista --spectrum` on a long recording, on one core.
#
#   bench/spectrum_speed.sh [--program PATH] [--minutes M] [--samples N] [--keep FILE]
#
# Makes a recording of M minutes (default 60) at 48000 Hz with sox (a 700 Hz tone in white
# noise, 16-bit mono WAV, about 5.8 MB a minute, in a temporary folder), then times the program
# pinned to one core (taskset -c 0) writing both the table and the picture at the window's
# settings and N samples (default 4096), and prints:
#
#   recording=60 min  samples=4096  wall=6.12 s  cpu=6.05 s  (goal: under 10 s on one core)
#
# --keep FILE keeps the recording there and reuses it when it is already there.
# --program defaults to build/sonavista of this checkout (the dev preset, optimised with debug
# information). Needs: sox, util-linux (taskset).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
program=$here/../build/sonavista
minutes=60
samples=4096
keep=
while [[ $# -gt 0 ]]; do
  case $1 in
    --program) program=$2; shift 2 ;;
    --minutes) minutes=$2; shift 2 ;;
    --samples) samples=$2; shift 2 ;;
    --keep) keep=$2; shift 2 ;;
    *) echo "usage: $0 [--program PATH] [--minutes M] [--samples N] [--keep FILE]" >&2; exit 2 ;;
  esac
done
program=$(realpath "$program")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

recording=${keep:-$work/long.wav}
if [[ ! -s $recording ]]; then
  sox -n -r 48000 -b 16 -c 1 "$work/tone.wav" synth "$((minutes * 60))" sine 700 vol 0.3
  sox -n -r 48000 -b 16 -c 1 "$work/noise.wav" synth "$((minutes * 60))" whitenoise vol 0.05
  sox -m "$work/tone.wav" "$work/noise.wav" "$recording"
  rm -f "$work/tone.wav" "$work/noise.wav"
fi

TIMEFORMAT='%R %U %S'
times=$( { time taskset -c 0 "$program" --spectrum "$recording" --samples "$samples" \
  --csv "$work/out.csv" --png "$work/out.png" 2>/dev/null; } 2>&1)
read -r wall user system <<<"$times"
cpu=$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.2f", u + s }')
[[ -s $work/out.csv && -s $work/out.png ]] || { echo "the program wrote no table or picture" >&2; exit 1; }
echo "recording=$minutes min  samples=$samples  wall=$wall s  cpu=$cpu s  (goal: under 10 s on one core)"
