#!/usr/bin/env bash
# The real program records from the virtual microphone; the microphone is then removed (as a
# USB sound card unplugged). The program must show a message box, keep running without burning
# the processor, and still close normally.
# Usage: device_unplug_e2e.sh PATH/TO/sonavista
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
source "$here/pulse_rig.sh"
rig_name_failures
rig_start --wm
pid=
stop_all() {
  [[ -z $pid ]] || kill "$pid" 2>/dev/null || true
  rig_stop
}
trap stop_all EXIT
cd "$RIG_DIR"
fail() {
  echo "FAIL: $*" >&2
  rig_describe_windows "$title" >&2
  [[ -z $pid ]] || ps -o pid,stat,wchan:32,etime,time,cmd -p "$pid" >&2 || true
  cat program.log >&2
  exit 1
}
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
title='^Sonavista$'
recording() { pactl list short source-outputs | grep -q .; }

"$program" >program.log 2>&1 &
pid=$!
wait_for "the main window to be mapped" 60 rig_windows_at_least 1 "$title" ||
  fail "no main window"
wait_for "the program to record from the microphone" 30 recording ||
  fail "the program does not record"
main=$(rig_windows "$title")
[[ $(wc -l <<<"$main") -eq 1 ]] || fail "expected the main window alone, found: $main"

rig_unload_source
box=
message_box_up() {
  box=$(rig_windows "$title" | grep -vx "$main" | head -n 1) || true
  [[ -n $box ]]
}
wait_for "a message box beside the main window" 30 message_box_up ||
  fail "no message box after the device was removed"
rig_screenshot unplugged.png
cp unplugged.png "${SONAVISTA_E2E_SHOTS:-/tmp}/device_unplugged.png" 2>/dev/null || true

# Idle with the box up: the processor is not kept busy. This is a measuring interval, not a wait.
before=$(cpu_ticks "$pid")
sleep 2
after=$(cpu_ticks "$pid")
ticks=$((after - before))
echo "CPU ticks in 2 s with the message box up: $ticks (of $((2 * $(getconf CLK_TCK))))"
((ticks < 40)) || fail "the program uses the processor while it waits"

# Dismiss the box, then close the window from its close box: the program ends.
rig_activate "$box" || fail "the message box cannot be activated"
xdotool key Return
box_gone() { ! rig_window_viewable "$box"; }
wait_for "the message box to go away" 30 box_gone || fail "the message box stays"
rig_process_ended "$pid" && fail "the program died after the device was removed"
rig_window_viewable "$main" || fail "the main window went away with the message box"
if ! rig_close_window "$main" "the program to end after its close box" 30 rig_process_ended "$pid"; then
  kill "$pid"
  fail "the program did not close"
fi
wait "$pid" || true
echo "PASS"
