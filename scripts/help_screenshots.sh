#!/usr/bin/env bash
# Makes the pictures of the spectrum help page (data/help/*.png): the real program under the
# test rig's virtual display and microphone (tests/e2e/pulse_rig.sh), fed with a tone in noise and
# with noise through two receiver filters, driven by mouse clicks.
#
#   scripts/help_screenshots.sh [PATH/TO/sonavista]     (default: build/sonavista)
#
# Needs the test packages of scripts/install-deps.sh. Takes about a minute.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:-$here/build/sonavista}")
out=$here/data/help
source "$here/tests/e2e/pulse_rig.sh"
rig_start --wm
work=$RIG_DIR
player=
app=
stop() {  # a process this script started, by its id
  if [[ -n "$1" ]]; then
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
  fi
}
cleanup() {
  stop "$player"
  stop "$app"
  rig_stop
}
trap cleanup EXIT
cd "$work"  # a working folder without settings or notes files

# Waits up to $1 seconds for the command after it to succeed; names what it waited for if not.
wait_for() {
  local seconds=$1 what=$2
  shift 2
  local deadline=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    if ((SECONDS >= deadline)); then
      echo "help_screenshots: gave up after ${seconds} s waiting for $what" >&2
      cat "$work/program.log" >&2 2>/dev/null || true
      exit 1
    fi
    sleep 0.1
  done
}

# Plays a sound file into the virtual microphone, in place of the one playing.
play() {
  stop "$player"
  paplay --latency-msec=20 -d vsink "$1" &
  player=$!
}

# The signals: a 1000 Hz tone in noise, and white noise through a 300-2700 Hz SSB filter and
# through a 400-900 Hz CW filter, as a receiver's audio output would carry them.
sox -q -n -r 48000 -c 1 -b 16 tone.wav synth 120 sine 1000 vol 0.02
sox -q -n -r 48000 -c 1 -b 16 hiss.wav synth 120 whitenoise vol 0.01
sox -q -m tone.wav hiss.wav tone_in_noise.wav
sox -q -n -r 48000 -c 1 -b 16 ssb.wav synth 120 whitenoise vol 0.5 sinc 300-2700
sox -q -n -r 48000 -c 1 -b 16 cw.wav synth 120 whitenoise vol 0.5 sinc 400-900

play tone_in_noise.wav
"$program" >program.log 2>&1 &
app=$!
wait_for 20 "the main window" xdotool search --onlyvisible --name '^Sonavista$'
window=$(xdotool search --onlyvisible --name '^Sonavista$' | head -n 1)

# The window's inner area on the screen, and where its controls begin below the menu bar: the
# black plot's top edge lies 10 pixels (150 layout units) below that.
inner_place() {
  xwininfo -id "$window" |
    awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF} END {print x, y}'
}
read -r inner_x inner_y < <(inner_place)
plot_top() {
  rig_screenshot screen.png
  /usr/bin/convert screen.png -crop "1x200+$((inner_x + 30))+$inner_y" -depth 8 txt:- |
    awk -F'[,:]' 'NR > 1 && /#000000/ && !found {print $2; found = 1}'
}
wait_for 20 "the plot to be drawn" test -n "$(plot_top)"
menu_height=$(($(plot_top) - 10))

# Clicks at a place given in layout units (1/1440 inch, 15 per pixel) from the controls' origin.
click_at() {
  xdotool mousemove $((inner_x + $1 / 15)) $((inner_y + menu_height + $2 / 15)) \
    click --repeat "${3:-1}" --delay 40 1
}
click_menu() {  # the n-th entry of the menu bar, by its left edge in pixels
  xdotool mousemove $((inner_x + $1)) $((inner_y + menu_height / 2)) click 1
}
shoot() {
  sleep "$2"  # the display settles: averaging and the first blocks after a change
  /usr/bin/import -display "$DISPLAY" -frame -window "$window" "$work/$1"
  # At most 600 pixels wide, the width the Spectrum Help window shows without scrolling.
  /usr/bin/convert "$work/$1" -resize '600x>' -strip "$out/$1"
  echo "wrote $out/$1"
}

shoot analyzer.png 2

click_menu 20  # "Setup"
wait_for 10 "the setup panel" bash -c "xwininfo -id $window | awk '/Width/ {exit !(\$2 > 600)}'"
read -r inner_x inner_y < <(inner_place)  # the window manager may move the widened window
shoot setup.png 3

# Receiver passband: Average over 64 spectra, 3 dB per division, reference level -27 dB (the
# flat top of the passband then lies on the top grid line).
play ssb.wav
click_at 5300 3097                  # "Average"
click_at 6930 3547 54               # averaging bar's right arrow: Av 64
click_at 4522 1680 7                # dB/div bar's lower arrow: 3 dB/div
click_at 9067 750 27                # Ref level bar's upper arrow: -27 dB
sleep 20                            # Average over 64 blocks of 85 ms settles
click_at 6547 5557                  # "Store Trace 2"
click_at 6547 6067                  # "Display Trace 2"
play cw.wav
shoot passband.png 20
