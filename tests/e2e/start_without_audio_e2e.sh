#!/usr/bin/env bash
# The real program started where no audio server answers: it says so in a message box, and
# after OK its window shows in the start-up state with the plot drawn, Setup opens (and tries
# the input again), and Close or the close box ends the program. On a bare X server and under
# a window manager.
# Usage: start_without_audio_e2e.sh PATH/TO/sonavista
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
source "$here/pulse_rig.sh"
rig_name_failures
title='^Sonavista$'
pid=
stop_all() {
  [[ -z $pid ]] || kill "$pid" 2>/dev/null || true
  rig_stop
}
trap stop_all EXIT
fail() {
  echo "FAIL ($setting): $*" >&2
  rig_describe_windows "$title" >&2
  cat "$RIG_DIR/program.log" >&2
  rig_screenshot "${SONAVISTA_E2E_SHOTS:-/tmp}/start_without_audio_failed.png" 2>/dev/null || true
  exit 1
}

# The program's mapped windows of one type: DIALOG (the message box) or NORMAL (the main window).
windows_of_type() {
  local window
  for window in $(rig_windows "$title"); do
    if xprop -id "$window" _NET_WM_WINDOW_TYPE 2>/dev/null |
      grep -q "= _NET_WM_WINDOW_TYPE_$1"; then
      echo "$window"
    fi
  done
  return 0
}
message_box_up() { [[ -n $(windows_of_type DIALOG) ]]; }
no_message_box() { [[ -z $(windows_of_type DIALOG) ]]; }
main_window_up() { [[ -n $(windows_of_type NORMAL) ]] && no_message_box; }
window_width() { xwininfo -id "$1" | awk '/^  Width:/ {print $2}'; }
setup_panel_open() { (($(window_width "$main") > 600)); }
plot_drawn() {
  local width height
  rig_screenshot "$RIG_DIR/shot.png" || return 1
  read -r _ _ width height < <(python3 "$here/plot_frame.py" "$RIG_DIR/shot.png" 2>/dev/null) ||
    return 1
  # The graticule of the small window is about 225 x 200 pixels.
  ((width > 150 && height > 150))
}
dismiss_message_box() {
  local box
  box=$(windows_of_type DIALOG | head -n 1)
  rig_activate "$box" || fail "the message box cannot be activated"
  xdotool key Return
  wait_for "the message box to go away after OK" 30 no_message_box || fail "the box stays"
}

for setting in "bare X server" "window manager"; do
  if [[ $setting == "window manager" ]]; then rig_start --wm; else rig_start; fi
  PULSE_SERVER=unix:$RIG_DIR/no-server "$program" >"$RIG_DIR/program.log" 2>&1 &
  pid=$!

  wait_for "the message box about the missing audio server" 60 message_box_up ||
    fail "no message box"
  dismiss_message_box
  wait_for "the main window to be mapped after the message box" 60 main_window_up ||
    fail "no main window after the message box"
  main=$(windows_of_type NORMAL)
  wait_for "the plot's graticule on the screen" 30 plot_drawn || fail "no plot drawn"
  cp "$RIG_DIR/shot.png" "${SONAVISTA_E2E_SHOTS:-/tmp}/start_without_audio.png" 2>/dev/null ||
    true
  rig_process_ended "$pid" && fail "the program ended by itself"

  if [[ $setting == "bare X server" ]]; then
    # Window-relative clicks; the client area starts under a menu bar of about 20 pixels.
    xdotool mousemove --window "$main" 25 10 click 1  # "Setup"
    wait_for "the setup panel to open" 30 setup_panel_open || fail "Setup does not open"
    # The panel opens the input again, which fails again and says so.
    wait_for "the message box of the second opening" 30 message_box_up ||
      fail "no message box after Setup"
    dismiss_message_box
    # "Close" sits at 4170, 3900 layout units, 855 x 315 (15 units a pixel).
    xdotool mousemove --window "$main" 306 290 click 1
    wait_for "the program to end after a click on Close" 30 rig_process_ended "$pid" ||
      fail "Close did not end the program"
  else
    rig_close_window "$main" "the program to end after its close box" 30 rig_process_ended "$pid" ||
      fail "the close box did not end the program"
  fi
  wait "$pid" || true
  pid=
  echo "ok: $setting"
  rig_stop
done
echo "PASS"
