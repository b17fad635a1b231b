# shellcheck shell=bash
# Test rig for end-to-end runs: a private PulseAudio server with a virtual microphone and a
# virtual X display, all under one temporary folder. Source this file, then:
#
#   rig_start [--wm]      start the rig; --wm also starts openbox as window manager
#   rig_play FILE         play a sound file into the virtual microphone "vin" (blocks until done)
#   rig_unload_source     remove "vin" as if the microphone were unplugged
#   rig_screenshot FILE   save a picture of the whole X screen
#   rig_stop              stop every process the rig started and remove its folder
#
# The server: a null sink "vsink" (48000 Hz mono) whose monitor is remapped to the source "vin",
# the server's default source. Qt does not list monitor sources, hence the remap. A pacat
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

  HOME=$RIG_DIR/home pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    -L "module-native-protocol-unix auth-anonymous=1 auth-cookie-enabled=0 socket=$RIG_DIR/native" \
    -L "module-null-sink sink_name=vsink rate=48000 channels=1" \
    -L "module-remap-source source_name=vin master=vsink.monitor channels=1" \
    </dev/null >"$RIG_DIR/pulseaudio.log" 2>&1 &
  echo $! >"$RIG_DIR/pulseaudio.pid"
  local i
  for i in $(seq 50); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
  done
  if ! pactl set-default-source vin; then
    echo "rig: PulseAudio did not come up (see $RIG_DIR/pulseaudio.log)" >&2
    rig_stop
    return 1
  fi
  pacat --playback --latency-msec=20 -d vsink --raw --rate=48000 --channels=1 --format=s16le \
    /dev/zero </dev/null >/dev/null 2>&1 &
  echo $! >"$RIG_DIR/keepalive.pid"

  # Xvfb picks a free display number itself and writes it to fd 3.
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp \
    3>"$RIG_DIR/display" </dev/null >"$RIG_DIR/xvfb.log" 2>&1 &
  echo $! >"$RIG_DIR/xvfb.pid"
  for i in $(seq 100); do
    [[ -s "$RIG_DIR/display" ]] && break
    sleep 0.05
  done
  if [[ ! -s "$RIG_DIR/display" ]]; then
    echo "rig: Xvfb did not come up (see $RIG_DIR/xvfb.log)" >&2
    rig_stop
    return 1
  fi
  export DISPLAY=:$(head -n1 "$RIG_DIR/display")

  if ((with_wm)); then
    openbox </dev/null >"$RIG_DIR/openbox.log" 2>&1 &
    echo $! >"$RIG_DIR/openbox.pid"
  fi
  return 0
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
