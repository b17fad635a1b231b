#!/usr/bin/env bash
# The real program records from the virtual microphone; the sound server is then killed. The
# program must show a message box, keep running without burning the processor and stay usable.
# The server comes back on the same socket: opening Setup resumes the capture without a restart,
# and choosing "Monitor of Tones" in the device list analyses what is played into the output
# "Tones". The program still closes normally.
# (The tones stay off the plot's centre: a flat trace reads as a peak in the middle.)
# Usage: server_restart_e2e.sh PATH/TO/sonavista
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
source "$here/pulse_rig.sh"
rig_name_failures
rig_start --wm
pid=
players=()
stop_all() {
  [[ -z $pid ]] || kill "$pid" 2>/dev/null || true
  ((${#players[@]} == 0)) || kill "${players[@]}" 2>/dev/null || true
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
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# The output "Tones" (its monitor is "Monitor of Tones"), and steady sines: 1000 Hz into "vsink"
# (heard by "vin"), 2000 Hz into "Tones". Both are set up again after the server's restart.
outputs_and_tones() {
  pactl load-module module-null-sink sink_name=tones rate=48000 channels=1 \
    sink_properties=device.description=Tones >/dev/null
  local sink hz
  for sink in vsink:1000 tones:2000; do
    hz=${sink#*:}
    sox -q -n -r 48000 -c 1 -b 16 -e signed -t raw - synth 600 sine "$hz" vol 0.5 2>/dev/null |
      pacat --playback --latency-msec=250 -d "${sink%:*}" --raw --rate=48000 --channels=1 \
        --format=s16le 2>/dev/null &
    players+=($!)
  done
}
outputs_and_tones

# The source the program records from, by name; empty while it records nothing.
recorded_source() {
  local index
  index=$(pactl list source-outputs 2>/dev/null |
    awk '/^Source Output/ {s = ""} /^\tSource: / {s = $2} /application.name = "Sonavista"/ {print s}')
  [[ -n "$index" ]] || return 0
  pactl list short sources | awk -v i="$index" '$1 == i {print $2}'
}
records_from() { [[ "$(recorded_source)" == "$1" ]]; }

# Screenshot, then the trace's peak on the plot's 0..1000 frequency axis in $measured.
measured="no screenshot yet"
peak_near() {  # plot x, tolerance
  rig_screenshot shot.png || return 1
  local left top width height plot_x
  read -r left top width height < <(python3 "$here/plot_frame.py" shot.png 2>/dev/null) || {
    measured="no plot frame on the screen"
    return 1
  }
  read -r _ _ plot_x < <(python3 "$here/find_peak_x.py" shot.png "$left" "$top" "$width" \
    "$height" 2>/dev/null) || {
    measured="plot frame ${width}x${height}+${left}+${top}, no trace in it"
    return 1
  }
  measured="peak at plot x $plot_x"
  python3 -c "import sys; sys.exit(0 if abs(float('$plot_x') - $1) < $2 else 1)"
}

(exec "$program") >program.log 2>&1 &
pid=$!
wait_for "the main window to be mapped" 60 rig_windows_at_least 1 "$title" || fail "no main window"
main=$(rig_windows "$title")
wait_for "the program to record from vin" 30 records_from vin || fail "the program does not record"

# The server dies.
rig_stop_server
box=
message_box_up() {
  box=$(rig_windows "$title" | grep -vx "$main" | head -n 1) || true
  [[ -n $box ]]
}
wait_for "a message box beside the main window" 30 message_box_up ||
  fail "no message box after the server went away"
rig_screenshot server_gone.png
cp server_gone.png "${SONAVISTA_E2E_SHOTS:-/tmp}/server_gone.png" 2>/dev/null || true
# Idle with the box up: the processor is not kept busy. This is a measuring interval, not a wait.
before=$(cpu_ticks "$pid")
sleep 2
after=$(cpu_ticks "$pid")
echo "CPU ticks in 2 s with the message box up: $((after - before)) (of $((2 * $(getconf CLK_TCK))))"
((after - before < 40)) || fail "the program uses the processor while it waits"
rig_activate "$box" || fail "the message box cannot be activated"
xdotool key Return
box_gone() { ! rig_window_viewable "$box"; }
wait_for "the message box to go away" 30 box_gone || fail "the message box stays"
rig_process_ended "$pid" && fail "the program died after the server went away"

# The server is back. Opening Setup reopens the device in use: capture resumes.
rig_start_server || fail "the server did not come back"
outputs_and_tones
click() { xdotool mousemove --window "$main" "$1" "$2" click 1; }
setup_open() { xwininfo -id "$main" | awk '/Width:/ {exit !($2 > 400)}'; }
setup_closed() { ! setup_open; }
toggle_setup() {  # the state it should reach
  click 25 10 # "Setup" / "Close Setup"
  wait_for "the setup panel to be $1" 30 "setup_$1" || fail "the setup panel is not $1"
}
toggle_setup open
wait_for "the program to record from vin again" 30 records_from vin ||
  fail "the capture did not resume (records from '$(recorded_source)')"
# With the panel closed, the plot shows the microphone's 1000 Hz: plot x 333.3 on 0..3000 Hz.
toggle_setup closed
waited=0
wait_for "the trace's peak at 1000 Hz (plot x 333.3)" 60 peak_near 333.3 50 || waited=$?
echo "$measured (1000 Hz is 333.3)"
((waited == 0)) || fail "the microphone's tone is not on the plot after the restart"
toggle_setup open

# Combo1 ("Input Device") lies at 240,7860 layout units in the client area, under the 20-pixel
# menu bar: pixel 16,544, 290 x 21; the arrow button at its right end opens its list (try
# again if a busy machine loses the click). In the open list, typing the start of an entry
# selects it. The open list is a window of the program's own that xdotool does not count as
# visible.
list_open() {
  (($(xwininfo -root -tree | grep -c '"Sonavista": ("sonavista" "Sonavista")') >= 2))
}
for attempt in 1 2 3; do
  click 296 554
  wait_for "the device list to open (attempt $attempt)" 10 list_open && break
done
list_open || fail "the device list did not open"
xdotool type --delay 50 "Monitor of T"
xdotool key Return
wait_for "the program to record from Monitor of Tones" 30 records_from tones.monitor ||
  fail "the monitor was not chosen (records from '$(recorded_source)')"
toggle_setup closed

# 2000 Hz is plot x 666.7; the microphone's 1000 Hz would be at 333.3.
waited=0
wait_for "the trace's peak at 2000 Hz (plot x 666.7)" 60 peak_near 666.7 50 || waited=$?
echo "$measured (2000 Hz is 666.7)"
cp shot.png "${SONAVISTA_E2E_SHOTS:-/tmp}/monitor_after_restart.png" 2>/dev/null || true
((waited == 0)) || fail "the monitor's tone is not on the plot"

if ! rig_close_window "$main" "the program to end after its close box" 30 rig_process_ended "$pid"; then
  kill "$pid"
  fail "the program did not close"
fi
wait "$pid" || true
pid=
echo "PASS"
