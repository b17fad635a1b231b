#!/usr/bin/env bash
# The real program under a window manager keeps its place on the screen across a close and a new
# start: the settings file it writes at exit brings the window back where the user left it.
# Usage: settings_restart_e2e.sh PATH/TO/sonavista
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
  cat program.log >&2
  exit 1
}
title='^Sonavista$'
place() { xdotool getwindowgeometry "$(rig_windows "$title")" | awk '/Position/ {print $2}'; }
placed_at() { [[ $(place) == "$1" ]]; }

start_program() {
  "$program" >>program.log 2>&1 &
  pid=$!
  wait_for "the main window to be mapped" 60 rig_windows_at_least 1 "$title" ||
    fail "no main window"
}
close_program() {
  rig_close_window "$(rig_windows "$title")" "the program to end after its close box" 30 rig_process_ended "$pid" ||
    fail "the program did not close"
  wait "$pid" || true
  pid=
}

start_program
first_place=$(place)
xdotool windowmove "$(rig_windows "$title")" 300 200
moved() { [[ $(place) != "$first_place" ]]; }
wait_for "the window to move away from $first_place" 30 moved || fail "the window did not move"
left_at=$(place)
echo "window moved to $left_at"
close_program
[[ -f SpecDisplay.pos ]] || fail "no settings file written at exit"
lines=$(wc -l <SpecDisplay.pos)
[[ $lines -eq 52 ]] || fail "the settings file has $lines lines, expected 29, 8 opt-in and 15 spot panel lines"
grep -q $'\r$' SpecDisplay.pos || fail "the settings file's lines do not end in CR LF"

# The user had also checked "F" (stay on top): the window comes back above the others.
sed -i '23s/^FALSE\r$/TRUE\r/' SpecDisplay.pos
start_program
above() { xprop -id "$(rig_windows "$title")" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }
wait_for "the window to stay on top" 30 above || fail "the window is not kept on top"
wait_for "the window to come back at $left_at" 30 placed_at "$left_at" ||
  fail "the window opened at $(place), not at $left_at where it was closed"
close_program
echo "PASS"
