#!/usr/bin/env bash
# The real program under a window manager keeps its windows on the screen: the main window with
# its setup panel opened from the place it starts at, and the Notes, CW Help and Spectrum Help
# windows where the window manager puts them, also when stored places put them near the bottom
# right corner. A window that fits lies wholly on the screen; one larger than the screen keeps
# its top-left corner on it.
# Usage: window_fit_e2e.sh WIDTHxHEIGHT SCALE PATH/TO/sonavista
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
screen_size=$1
export QT_SCALE_FACTOR=$2
program=$(realpath "$3")
source "$here/pulse_rig.sh"
rig_name_failures
RIG_SCREEN=$screen_size rig_start --wm
pid=
stop_all() {
  [[ -z $pid ]] || kill "$pid" 2>/dev/null || true
  rig_stop
}
trap stop_all EXIT
cd "$RIG_DIR"
screen_width=${screen_size%x*}
screen_height=${screen_size#*x}
fail() {
  echo "FAIL: $* (screen $screen_size, scale $QT_SCALE_FACTOR)" >&2
  rig_describe_windows '.' >&2
  cat program.log >&2
  exit 1
}

# A window's frame on the screen: left, top, width and height in pixels, from its client area
# and the frame the window manager put around it.
frame_of() {
  local x y w h extents l r t b
  read -r x y w h < <(xwininfo -id "$1" 2>/dev/null | awk '
    /Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
    /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}')
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ,)
  read -r l r t b <<<"${extents:-0 0 0 0}"
  echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}
# One axis: a frame that fits lies inside the screen; a larger one starts at the screen's edge,
# give or take the height of a caption, so that as much of it shows as the screen can hold.
axis_ok() {  # START SIZE LENGTH
  if (($2 <= $3)); then ((0 <= $1 && $1 + $2 <= $3)); else ((0 <= $1 && $1 <= 30 * QT_SCALE_FACTOR)); fi
}
on_screen() {
  local left top width height
  read -r left top width height < <(frame_of "$1")
  axis_ok "$left" "$width" "$screen_width" && axis_ok "$top" "$height" "$screen_height"
}
expect_on_screen() {  # WINDOW WHAT
  wait_for "$2 to lie on the screen" 30 on_screen "$1" ||
    fail "$2 runs past the screen's edge: frame $(frame_of "$1") (left top width height)"
  echo "$2: frame $(frame_of "$1")"
}
open_from_menu() {  # TITLE KEYS...
  local title=$1
  shift
  rig_activate "$main" || fail "the main window cannot be activated"
  xdotool key alt "$@"
  wait_for "the window '$title' to be mapped" 30 rig_windows_at_least 1 "^$title\$" ||
    fail "$title did not open"
  rig_windows "^$title\$"
}

start_program() {
  "$program" >>program.log 2>&1 &
  pid=$!
  wait_for "the main window to be mapped" 60 rig_windows_at_least 1 '^Sonavista$' ||
    fail "no main window"
  main=$(rig_windows '^Sonavista$')
}
close_program() {
  rig_close_window "$main" "the program to end" 30 rig_process_ended "$pid" || fail "the program did not close"
  wait "$pid" || true
  pid=
}

# Where the window manager puts the windows at a first start.
start_program
expect_on_screen "$main" "the main window"
small_height=$(frame_of "$main" | cut -d' ' -f4)
close_program

# Stored places near the bottom right corner, in layout units of 1/1440 inch (15 per pixel of
# the unscaled desktop): the small main window fits there, the setup panel and Notes do not.
desktop_width=$((screen_width / QT_SCALE_FACTOR))
desktop_height=$((screen_height / QT_SCALE_FACTOR))
sed -i "18s/.*/ $(((desktop_height - 340) * 15)) \r/; 19s/.*/ $(((desktop_width - 350) * 15)) \r/" \
  SpecDisplay.pos
printf ' %d \r\n %d \r\nDejaVu Sans\r\n 9.75 \r\n' $(((desktop_width - 300) * 15)) \
  $(((desktop_height - 300) * 15)) >NotesF.txt
start_program
expect_on_screen "$main" "the main window at its stored place"
# "Setup" is the first command of the menu bar.
rig_activate "$main" || fail "the main window cannot be activated"
xdotool key alt Return
panel_open() { (($(frame_of "$main" | cut -d' ' -f4) > small_height * 3 / 2)); }
wait_for "the setup panel to open" 30 panel_open || fail "the setup panel did not open"
expect_on_screen "$main" "the main window with its setup panel"

expect_on_screen "$(open_from_menu Notes Right Right Right Return)" "Notes at its stored place"
expect_on_screen "$(open_from_menu 'CW Help' Right Right Right Right Down Down Return)" "CW Help"
expect_on_screen "$(open_from_menu 'Spectrum Help' Right Right Right Right Down Down Down Return)" \
  "Spectrum Help"
close_program
echo "PASS"
