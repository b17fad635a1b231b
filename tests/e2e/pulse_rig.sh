# shellcheck shell=bash
# Test rig for end-to-end runs: a private PulseAudio server with a virtual microphone and a
# virtual X display, all under one temporary folder. Source this file, then:
#
#   rig_start [--wm]      start the rig; --wm also starts openbox as window manager; the screen
#                         is 1280x800 unless RIG_SCREEN gives another size (WIDTHxHEIGHT)
#   rig_play FILE         play a sound file into the virtual microphone "vin" (blocks until done)
#   rig_unload_source     remove "vin" as if the microphone were unplugged
#   rig_stop_server       kill the sound server, as when it crashes
#   rig_start_server      start it again on the same socket (rig_start does this the first time)
#   rig_screenshot FILE   save a picture of the whole X screen
#   rig_stop              stop every process the rig started and remove its folder
#
# Helpers for the tests, which wait for conditions, never for a fixed time:
#
#   wait_for WHAT SECONDS COMMAND [ARGS...]
#                         run COMMAND every 0.1 s until it succeeds; after SECONDS print
#                         "timed out after SECONDS s waiting for WHAT" and return 1
#   rig_windows TITLE_REGEX           print the ids of the mapped windows with a matching title
#   rig_window_count TITLE_REGEX      print how many there are
#   rig_window_viewable WINDOW        succeed when WINDOW is mapped and viewable
#   rig_windows_at_least N TITLE_REGEX  succeed when at least N such windows are mapped
#   rig_process_ended PID             succeed when process PID no longer runs
#   rig_activate WINDOW               make WINDOW the active window, or without a window
#                                     manager give it the input focus (waits up to 30 s)
#   rig_describe_windows TITLE_REGEX  print every window with a matching title, mapped or not,
#                                     and the active window: for the message of a failed test
#   rig_name_failures     in a script under set -e: a command that fails and so ends the
#                         script first prints itself, its status and its line
#
# The server: a null sink "vsink" (48000 Hz mono) whose monitor is remapped to the source "vin",
# the server's default source; the program lists "vin" as its first input. A pacat
# stream of silence keeps the sink busy; without it the first data of a new recording stream
# arrives 1.5 to 2 s late.
#
# After rig_start the environment points every PulseAudio and X client at the rig:
# PULSE_SERVER, PULSE_COOKIE, PULSE_RUNTIME_PATH, PULSE_STATE_PATH, XDG_RUNTIME_DIR, DISPLAY.
# RIG_DIR is the rig's folder. Processes are stopped by their recorded ids, never by name.

rig_start() {
  local with_wm=0
  [[ "${1:-}" == "--wm" ]] && with_wm=1

  RIG_DIR=$(mktemp -d "${TMPDIR:-/tmp}/sonavista-rig.XXXXXX") || return 1
  export RIG_DIR
  RIG_SAVED_DISPLAY=${DISPLAY-}
  RIG_SAVED_XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR-}
  export XDG_RUNTIME_DIR=$RIG_DIR/xdg
  export PULSE_RUNTIME_PATH=$RIG_DIR/xdg/pulse
  export PULSE_STATE_PATH=$RIG_DIR/state
  export PULSE_COOKIE=$RIG_DIR/cookie
  export PULSE_SERVER=unix:$RIG_DIR/native
  mkdir -p -m 700 "$XDG_RUNTIME_DIR" "$PULSE_STATE_PATH" "$RIG_DIR/home"

  rig_start_server || {
    rig_stop
    return 1
  }

  # Xvfb picks a free display number itself and writes it to fd 3. -noreset: by default the
  # server resets whenever its last client leaves, and a client that connects meanwhile (the
  # window manager after a probe, the program after a screenshot) is turned away.
  Xvfb -displayfd 3 -screen 0 "${RIG_SCREEN:-1280x800}x24" -nolisten tcp -noreset \
    3>"$RIG_DIR/display" </dev/null >"$RIG_DIR/xvfb.log" 2>&1 &
  echo $! >"$RIG_DIR/xvfb.pid"
  if ! wait_for "Xvfb to report its display" 30 test -s "$RIG_DIR/display"; then
    echo "rig: Xvfb did not come up (see $RIG_DIR/xvfb.log)" >&2
    rig_stop
    return 1
  fi
  export DISPLAY=:$(head -n1 "$RIG_DIR/display")
  # The number can come before the server takes clients; openbox would then give up at once.
  if ! wait_for "Xvfb to take clients on $DISPLAY" 30 rig_quietly xprop -root; then
    echo "rig: Xvfb does not take clients (see $RIG_DIR/xvfb.log)" >&2
    rig_stop
    return 1
  fi

  if ((with_wm)); then
    openbox </dev/null >"$RIG_DIR/openbox.log" 2>&1 &
    echo $! >"$RIG_DIR/openbox.pid"
    # openbox names itself on the root window early in its start, but a window mapped before
    # it handles events can stay unmapped for good: wait until it manages a probe window.
    rig_probe_pid=
    if ! wait_for "openbox to manage a probe window" 30 rig_probe_managed; then
      echo "rig: openbox did not come up: $(cat "$RIG_DIR/openbox.log")" >&2
      rig_stop_probe
      rig_stop
      return 1
    fi
    rig_stop_probe
  fi
  return 0
}

wait_for() {
  local what=$1 seconds=$2
  shift 2
  local deadline=$((${EPOCHREALTIME/[.,]/} + seconds * 1000000))
  until "$@"; do
    if ((${EPOCHREALTIME/[.,]/} >= deadline)); then
      echo "timed out after $seconds s waiting for $what" >&2
      return 1
    fi
    sleep 0.1
  done
}

# Presses the close box's key (alt+F4) on WINDOW and waits up to SECONDS for CONDITION. On a busy
# machine the key can reach the window before the keyboard focus does and is lost, so while the
# window is still there it is activated and the key pressed again every 5 s.
#   rig_close_window WINDOW WHAT SECONDS CONDITION...
rig_close_window() {
  local window=$1 what=$2 seconds=$3
  shift 3
  local deadline=$((${EPOCHREALTIME/[.,]/} + seconds * 1000000))
  until "$@"; do
    if ((${EPOCHREALTIME/[.,]/} >= deadline)); then
      echo "timed out after $seconds s waiting for $what" >&2
      return 1
    fi
    if rig_window_viewable "$window" && rig_activate "$window"; then
      xdotool key alt+F4
    fi
    wait_for "$what" 5 "$@" 2>/dev/null && return 0
  done
}

rig_name_failures() {
  set -o errtrace
  trap 'echo "FAIL: \"$BASH_COMMAND\" exited with status $? (line $LINENO of ${BASH_SOURCE[0]##*/})" >&2' ERR
}

rig_window_manager_ready() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

rig_probe_managed() {
  # A new probe when the last one has had 3 s without being managed: its map request was lost.
  local now=${EPOCHREALTIME/[.,]/}
  if [[ -z $rig_probe_pid ]] || ((now - rig_probe_started > 3000000)); then
    rig_stop_probe
    xmessage -title sonavista-rig-probe probe </dev/null >/dev/null 2>&1 &
    rig_probe_pid=$!
    rig_probe_started=$now
  fi
  rig_window_manager_ready && xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q '0x'
}

rig_stop_probe() {
  [[ -n $rig_probe_pid ]] || return 0
  kill "$rig_probe_pid" 2>/dev/null || true
  wait "$rig_probe_pid" 2>/dev/null || true
  rig_probe_pid=
}

rig_quietly() {
  "$@" >/dev/null 2>&1
}

rig_windows() {
  # xdotool fails when nothing matches: that is an empty list. It also dies of an X error when a
  # window goes away while it searches (a message box just closed), with a partial list or
  # none: then it searches again.
  local found _
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    found=$(xdotool search --onlyvisible --name "$1" 2>"$RIG_DIR/xdotool-search.err") || true
    grep -q 'X Error' "$RIG_DIR/xdotool-search.err" || break
  done
  [[ -z $found ]] || echo "$found"
}

rig_window_viewable() {
  xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}

rig_window_count() {
  rig_windows "$1" | wc -l
}

rig_windows_at_least() {
  (($(rig_window_count "$2") >= $1))
}

rig_process_ended() {
  ! kill -0 "$1" 2>/dev/null
}

# Starts the sound server (again, after rig_stop_server) on the rig's socket, with "vin" as its
# default source and the keep-alive stream playing into "vsink".
rig_start_server() {
  HOME=$RIG_DIR/home pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    -L "module-native-protocol-unix auth-anonymous=1 auth-cookie-enabled=0 socket=$RIG_DIR/native" \
    -L "module-null-sink sink_name=vsink rate=48000 channels=1" \
    -L "module-remap-source source_name=vin master=vsink.monitor channels=1" \
    </dev/null >>"$RIG_DIR/pulseaudio.log" 2>&1 &
  echo $! >"$RIG_DIR/pulseaudio.pid"
  if ! wait_for "the rig's PulseAudio server" 30 rig_quietly pactl info ||
    ! pactl set-default-source vin; then
    echo "rig: PulseAudio did not come up (see $RIG_DIR/pulseaudio.log)" >&2
    return 1
  fi
  pacat --playback --latency-msec=20 -d vsink --raw --rate=48000 --channels=1 --format=s16le \
    /dev/zero </dev/null >/dev/null 2>&1 &
  echo $! >"$RIG_DIR/keepalive.pid"
}

# Kills the sound server, as when it crashes; its clients lose their connection.
rig_stop_server() {
  local name pid
  for name in keepalive pulseaudio; do
    pid=$(cat "$RIG_DIR/$name.pid")
    kill "$pid" 2>/dev/null || continue
    # wait works for our own children only; the others are watched.
    wait "$pid" 2>/dev/null || true
    wait_for "process $pid ($name) to end" 30 rig_process_ended "$pid" || return 1
  done
}

rig_is_active() {
  if rig_window_manager_ready; then
    xdotool windowactivate "$1" >/dev/null 2>&1
    rig_last_active=$(xdotool getactivewindow 2>&1)
  else
    xdotool windowfocus "$1" >/dev/null 2>&1
    rig_last_active=$(xdotool getwindowfocus 2>&1)
  fi
  [[ $rig_last_active == "$1" ]]
}

rig_activate() {
  # Not windowactivate --sync: it can die of an X error while the focus moves (a message box
  # just closed), before or after the activation. What counts is the active window.
  rig_last_active=
  wait_for "window $1 to become the active window" 30 rig_is_active "$1" || {
    echo "the active window was last: $rig_last_active" >&2
    return 1
  }
}

rig_describe_windows() {
  local window
  for window in $(xdotool search --name "$1" 2>/dev/null); do
    xwininfo -id "$window" 2>/dev/null | awk -v id="$window" '
      /^xwininfo:/ { sub(/^xwininfo: Window id: [^ ]+ /, ""); name = $0 }
      /Map State:/ { state = $3 }
      /-geometry/ { geometry = $2 }
      END { print "window " id " " name " " state " " geometry }'
  done
  echo "active window: $(xdotool getactivewindow 2>/dev/null || echo none)"
  if [[ -f "$RIG_DIR/openbox.pid" ]]; then
    local wm
    wm=$(cat "$RIG_DIR/openbox.pid")
    if kill -0 "$wm" 2>/dev/null; then
      echo "openbox runs: $(ps -o stat=,wchan=,time= -p "$wm")"
    else
      echo "openbox has ended: $(cat "$RIG_DIR/openbox.log")"
    fi
  fi
}

rig_play() {
  paplay --latency-msec=20 -d vsink "$1"
}

rig_unload_source() {
  local module
  module=$(pactl list short modules | awk '$2 == "module-remap-source" && /source_name=vin/ {print $1}')
  [[ -n "$module" ]] && pactl unload-module "$module"
}

rig_screenshot() {
  /usr/bin/import -display "$DISPLAY" -window root "$1"
}

rig_stop() {
  [[ -n "${RIG_DIR:-}" && -d "$RIG_DIR" ]] || return 0
  local name pid
  for name in openbox keepalive xvfb pulseaudio; do
    [[ -f "$RIG_DIR/$name.pid" ]] || continue
    pid=$(cat "$RIG_DIR/$name.pid")
    kill "$pid" 2>/dev/null || continue
    # wait works for our own children only; poll for the others.
    wait "$pid" 2>/dev/null || true
    for _ in $(seq 40); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
  done
  rm -rf "$RIG_DIR"
  unset RIG_DIR PULSE_SERVER PULSE_COOKIE PULSE_RUNTIME_PATH PULSE_STATE_PATH
  if [[ -n "$RIG_SAVED_DISPLAY" ]]; then export DISPLAY=$RIG_SAVED_DISPLAY; else unset DISPLAY; fi
  if [[ -n "$RIG_SAVED_XDG_RUNTIME_DIR" ]]; then
    export XDG_RUNTIME_DIR=$RIG_SAVED_XDG_RUNTIME_DIR
  else
    unset XDG_RUNTIME_DIR
  fi
  return 0
}
