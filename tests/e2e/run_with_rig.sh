#!/usr/bin/env bash
# Runs a command inside the end-to-end rig (pulse_rig.sh) and stops the rig afterwards.
#
#   run_with_rig.sh [--wm] [--tone HZ] COMMAND [ARGS...]
#
# --wm starts openbox on the virtual display; --tone HZ plays a steady sine of HZ at half
# scale into the virtual microphone while the command runs. The exit code is the command's.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=pulse_rig.sh
source "$here/pulse_rig.sh"

wm=()
tone=
while (($#)); do
  case "$1" in
    --wm) wm=(--wm); shift ;;
    --tone) tone=$2; shift 2 ;;
    *) break ;;
  esac
done
(($#)) || { echo "usage: run_with_rig.sh [--wm] [--tone HZ] COMMAND [ARGS...]" >&2; exit 2; }

rig_start "${wm[@]}" || exit 1
trap rig_stop EXIT
if [[ -n "$tone" ]]; then
  # A deep buffer, so that a busy machine does not leave gaps in the tone.
  sox -q -n -r 48000 -c 1 -b 16 -e signed -t raw - synth 3600 sine "$tone" vol 0.5 2>/dev/null |
    pacat --playback --latency-msec=250 -d vsink --raw --rate=48000 --channels=1 --format=s16le \
      --stream-name=rig-tone &
  tone_pid=$!
  echo "$tone_pid" >"$RIG_DIR/tone.pid"
  tone_playing() { pactl list sink-inputs 2>/dev/null | grep -q 'media.name = "rig-tone"'; }
  wait_for "the tone to play into the virtual microphone" 30 tone_playing || exit 1
fi
"$@"
rc=$?
if [[ -n "$tone" ]]; then
  kill "$tone_pid" 2>/dev/null
  wait "$tone_pid" 2>/dev/null
fi
exit $rc
