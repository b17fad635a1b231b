# shellcheck shell=bash
# Drives the real window under the end-to-end rig as a user would, and reads what the running
# program costs, for the scripts that measure the live program (cpu_usage.sh, long_run_window.sh).
# Source it after tests/e2e/pulse_rig.sh, then:
#
#   live_session_start        start the rig and a working folder $work; on exit the program
#                             ($program_pid) and the signal player ($signal_pid), when set, are
#                             stopped, the folder removed and the rig stopped
#   live_window_wait PID      wait until PID's main window "Sonavista" is mapped and set
#                             LIVE_WINDOW to its id (fails after 30 s)
#   live_click X Y            click at X,Y relative to the window, then let it settle
#   live_choose_size SIZE [SHOT]
#                             pick SIZE in the Samples box: menu "Setup", the box, "Close Setup";
#                             with SHOT, a screenshot of the open setup panel is saved there first
#   live_toggle_decode        menu "Decode CW" / "Stop Decode" from the keyboard
#   live_enter_decode         "Decode CW", and wait until the window has grown to show the pane
#   live_cpu_ticks PID        utime + stime of every thread of PID, in clock ticks
#   live_memory_kb PID        resident memory of PID in kB, as "total,anon,file,shmem" (VmRSS
#                             and its parts: the heap and other private memory, the pages of
#                             the libraries and other files, shared memory such as the sound
#                             server's buffers)
#   live_fd_count PID         how many file descriptors PID holds open
#   live_alive PID LOG        succeed while PID runs; once it has ended, say so and print LOG,
#                             its output
#   live_seconds_of US        microseconds as seconds, to the millisecond
#
# Without a window manager the window sits at the screen's top left. Messages name the script
# that sourced this file.

live_session_start() {
  rig_start
  work=$(mktemp -d)
  signal_pid=
  program_pid=
  trap live_session_end EXIT
}

live_session_end() {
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

live_window_wait() {
  local pid=$1
  wait_for "the Sonavista window" 30 rig_windows_at_least 1 '^Sonavista$' || return 1
  kill -0 "$pid" 2>/dev/null || { echo "${0##*/}: the program ended" >&2; return 1; }
  LIVE_WINDOW=$(rig_windows '^Sonavista$' | head -n1)
}

live_click() {
  xdotool mousemove --window "$LIVE_WINDOW" "$1" "$2" click 1
  sleep 0.5
}

# The entries of the Samples box, top to bottom.
live_box_entries=(16384 8192 4096 2048 1024 512 256 128 64)

# The menu bar's height at the default font: the client area starts below it.
live_menu_bar=20

# The program's mapped top-level windows: the main window, plus the list of a combo box while
# it is open.
live_open_windows() {
  xwininfo -root -tree | grep -c '"Sonavista": ("sonavista" "Sonavista")' || true
}

live_choose_size() {
  local size=$1 shot=${2:-} index=-1 i
  for i in "${!live_box_entries[@]}"; do [[ "${live_box_entries[$i]}" == "$size" ]] && index=$i; done
  ((index >= 0)) || { echo "${0##*/}: $size is not an entry of the Samples box" >&2; return 2; }
  live_click 25 10  # "Setup" opens the setup panel
  # cboBins sits at 6300,975 layout units (15 per pixel) in the client area under the menu bar,
  # 1500 x 315 units: 420,65 px plus the menu bar, 100 x 21 px. It shows its text in a read-only
  # line edit; the arrow button at its right end opens the list. Try again if the list does not
  # open at once.
  for _ in 1 2 3; do
    xdotool mousemove --window "$LIVE_WINDOW" 510 $((75 + live_menu_bar)) mousedown 1
    sleep 0.2
    xdotool mouseup 1
    sleep 0.8
    (($(live_open_windows) >= 2)) && break
  done
  (($(live_open_windows) >= 2)) || { echo "${0##*/}: the Samples list did not open" >&2; return 1; }
  # In the open list: to the first entry, down to the wanted one, take it.
  xdotool key --delay 100 Home
  for ((i = 0; i < index; ++i)); do xdotool key --delay 100 Down; done
  xdotool key --delay 100 Return
  sleep 0.5
  [[ -z "$shot" ]] || rig_screenshot "$shot"
  live_click 25 10  # "Close Setup"
}

# Alt enters the menu bar, whose third command switches between the analyzer and the decoder.
live_toggle_decode() {
  rig_activate "$LIVE_WINDOW" || return 1
  xdotool key alt Right Right Return
  sleep 0.5
}

live_window_height() {
  xwininfo -id "$LIVE_WINDOW" 2>/dev/null | awk '/^ *Height:/ { print $2 }'
}

# Decode mode shows the plot above the decoded text: the window grows from 5100 to 8370 layout
# units (about 340 to 560 px).
live_decode_shown() {
  local height
  height=$(live_window_height)
  [[ -n "$height" ]] && ((height > 450))
}

live_enter_decode() {
  live_toggle_decode || return 1
  wait_for "the window to grow to decode mode" 30 live_decode_shown
}

live_cpu_ticks() {
  # The fields after the command name, which may itself hold spaces or parentheses.
  local stat
  stat=$(<"/proc/$1/stat")
  stat=${stat##*) }
  awk '{ print $12 + $13 }' <<<"$stat"
}

live_memory_kb() {
  awk '{ kb[$1] = $2 } END { print kb["VmRSS:"] "," kb["RssAnon:"] "," kb["RssFile:"] "," kb["RssShmem:"] }' \
    "/proc/$1/status"
}

live_fd_count() {
  local fds=("/proc/$1/fd/"*)
  echo "${#fds[@]}"
}

live_alive() {
  kill -0 "$1" 2>/dev/null && return 0
  echo "${0##*/}: the program ended; its output:" >&2
  cat "$2" >&2
  return 1
}

live_seconds_of() {
  awk -v us="$1" 'BEGIN { printf "%.3f", us / 1e6 }'
}
