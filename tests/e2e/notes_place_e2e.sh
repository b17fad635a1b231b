#!/usr/bin/env bash
# The real program under a window manager brings the Notes window back where the user left it:
# after a close and a new opening in the same run, and after each new start, three in a row; a
# left edge of 0 stays 0, and a negative left edge leaves the left to the window manager while
# the top, font and size are applied. The main window keeps its place across the starts too.
# Usage: notes_place_e2e.sh PATH/TO/sonavista
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
source "$here/pulse_rig.sh"
rig_name_failures
# Tall enough for the Notes window wherever this test puts it.
RIG_SCREEN=1280x1024 rig_start --wm
pid=
stop_all() {
  [[ -z $pid ]] || kill "$pid" 2>/dev/null || true
  rig_stop
}
trap stop_all EXIT
cd "$RIG_DIR"
main_title='^Sonavista$'
notes_title='^Notes$'
fail() {
  echo "FAIL: $*" >&2
  rig_describe_windows "$main_title" >&2
  rig_describe_windows "$notes_title" >&2
  [[ ! -f NotesF.txt ]] || { echo "NotesF.txt:"; cat -A NotesF.txt; } >&2
  cat program.log >&2
  exit 1
}

# The corner of a window's client area on the screen, "X,Y".
place() { xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} END {print x "," y}'; }
placed_at() { [[ $(place "$1") == "$2" ]]; }
# The window stands still: the window manager and the program are done placing it.
settled() {
  local before
  before=$(place "$1")
  sleep 0.3
  [[ $(place "$1") == "$before" ]]
}
notes_file() { tr -d '\n' <NotesF.txt | tr '\r' '|'; }

start_program() {
  "$program" >>program.log 2>&1 &
  pid=$!
  wait_for "the main window to be mapped" 60 rig_windows_at_least 1 "$main_title" ||
    fail "no main window"
  main=$(rig_windows "$main_title")
}
close_program() {
  rig_close_window "$main" "the program to end after its close box" 30 rig_process_ended "$pid" ||
    fail "the program did not close"
  wait "$pid" || true
  pid=
}
# Opens Notes from the main window's menu bar, where it is the fourth command.
open_notes() {
  rig_activate "$main" || fail "the main window cannot be activated"
  xdotool key alt Right Right Right Return
  wait_for "the Notes window to be mapped" 30 rig_windows_at_least 1 "$notes_title" ||
    fail "Notes did not open"
  notes=$(rig_windows "$notes_title")
}
close_notes() {
  notes_closed() { [[ $(rig_window_count "$notes_title") -eq 0 ]]; }
  rig_close_window "$notes" "the Notes window to close" 30 notes_closed || fail "Notes did not close"
}
expect_notes_at() {  # X,Y WHAT
  wait_for "Notes to open at $1 ($2)" 30 placed_at "$notes" "$1" ||
    fail "Notes opened at $(place "$notes"), not at $1 ($2)"
}

# Where the window manager puts Notes without a notes file.
start_program
open_notes
wait_for "Notes to settle where the window manager put it" 30 settled "$notes" || fail "Notes keeps moving"
system_left=$(place "$notes" | cut -d, -f1)
close_notes
close_program

# A negative left edge at the next start: that left, the stored top, font and size.
printf ' -1500 \r\n 3000 \r\nDejaVu Sans\r\n 12 \r\n' >NotesF.txt
start_program
open_notes
expect_notes_at "$system_left,227" "the system's left, the stored top 3000 below the caption"
close_notes
[[ $(notes_file) == " $((system_left * 15 - 60)) | 3000 |DejaVu Sans| 12 |" ]] ||
  fail "NotesF.txt holds $(notes_file) after the negative left edge"

# A left edge of 0, opened twice in one run: the same place each time, written as it was read.
printf ' 0 \r\n 3000 \r\nDejaVu Sans\r\n 12 \r\n' >NotesF.txt
for opening in 1 2; do
  open_notes
  expect_notes_at "4,227" "left 0 and top 3000, opening $opening"
  close_notes
  [[ $(notes_file) == " 0 | 3000 |DejaVu Sans| 12 |" ]] ||
    fail "NotesF.txt holds $(notes_file) after opening $opening at left 0"
done

# The user moves both windows; Notes comes back there at once, and at each of three starts.
xdotool windowmove "$main" 400 100
wait_for "the main window to move" 30 placed_at "$main" "400,100" || fail "the main window did not move"
open_notes
xdotool windowmove "$notes" 300 300
wait_for "Notes to move" 30 placed_at "$notes" "300,300" || fail "Notes did not move"
close_notes
moved_file=$(notes_file)
[[ $moved_file == " 4440 | 4095 |DejaVu Sans| 12 |" ]] || fail "NotesF.txt holds $moved_file after the move"
open_notes
expect_notes_at "300,300" "where it was closed in this run"
close_notes
close_program
main_lines=$(sed -n '18p;19p' SpecDisplay.pos | tr -d '\n' | tr '\r' '|')
[[ $main_lines == " 1095 | 5940 |" ]] || fail "lines 18 and 19 of SpecDisplay.pos hold $main_lines"

for run in 3 4 5; do
  start_program
  wait_for "the main window to open at 400,100 (start $run)" 30 placed_at "$main" "400,100" ||
    fail "the main window opened at $(place "$main") at start $run"
  open_notes
  expect_notes_at "300,300" "start $run"
  close_notes
  [[ $(notes_file) == "$moved_file" ]] || fail "NotesF.txt holds $(notes_file) at start $run"
  close_program
  [[ $(sed -n '18p;19p' SpecDisplay.pos | tr -d '\n' | tr '\r' '|') == "$main_lines" ]] ||
    fail "lines 18 and 19 of SpecDisplay.pos changed at start $run"
done
echo "PASS"
