#!/usr/bin/env bash
# The window and `sonavista --decode` read a clean recording alike. Each clip is played into a
# fresh window in "Decode CW" with the start-up settings, a couple of seconds after the menu
# command, as a user would play it; the window's text is read from its decoded-text log ("Log
# decoded text", the one setting changed) and compared with what --decode prints for the same
# file. The clips start half a second into the recording, so --decode must not lose them to the
# first second of decode mode. Then the robust decoder ("Robust decoder" checked as well) reads a
# clip as `--decode --robust` does while the window is held up again and again: it needs
# every sample, however late the loop takes them.
# Usage: window_decode_agree_e2e.sh PATH/TO/sonavista PATH/TO/cwgen
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
cwgen=$(realpath "$2")
source "$here/pulse_rig.sh"
rig_name_failures
rig_start --wm
pid=
staller=
stop_all() {
  [[ -z $staller ]] || kill "$staller" 2>/dev/null || true
  [[ -z $pid ]] || kill -CONT "$pid" 2>/dev/null || true
  [[ -z $pid ]] || kill "$pid" 2>/dev/null || true
  rig_stop
}
trap stop_all EXIT
cd "$RIG_DIR"
title='^Sonavista$'
failures=0

fail() {
  echo "FAIL: $*" >&2
  rig_describe_windows "$title" >&2
  echo "--- program output" >&2
  cat "$RIG_DIR/program.log" >&2
  rig_screenshot "${SONAVISTA_E2E_SHOTS:-/tmp}/window_decode_agree_failed.png" 2>/dev/null || true
  exit 1
}

start_program() {  # in the current folder
  "$program" >>"$RIG_DIR/program.log" 2>&1 &
  pid=$!
  wait_for "the main window to be mapped" 60 rig_windows_at_least 1 "$title" ||
    fail "no main window"
  rig_activate "$(rig_windows "$title")" || fail "the main window cannot be activated"
}
close_program() {
  rig_close_window "$(rig_windows "$title")" "the program to end after its close box" 30 rig_process_ended "$pid" ||
    fail "the program did not close"
  wait "$pid" || true
  pid=
}

# The decoded-text pane is shown: the largest white area of the screen is pane-sized.
pane_shown() {
  rig_screenshot shot.png || return 1
  local pane width height
  pane=$(python3 "$here/pane_words.py" shot.png 2>/dev/null) || return 1
  read -r _ _ _ width height <<<"${pane%%$'\n'*}"
  ((width >= 200 && height >= 150))
}

# Words as the pane shows them: runs of characters between separators.
words() {
  tr -s ' _\r\n' ' ' | sed 's/^ //; s/ $//'
}
window_text() {
  cat Sonavista-*.log 2>/dev/null | words
}
window_reads() {  # EXPECTED
  [[ "$(window_text)" == "$1" ]]
}

# The start-up settings as the program writes them from an empty folder, with the log on.
mkdir fresh
(cd fresh && start_program && close_program)
[[ -f fresh/SpecDisplay.pos ]] || fail "no settings file written at exit"
sed -i '30s/^[^\r]*/1/' fresh/SpecDisplay.pos

# Enters decode mode in a fresh window in the current folder.
start_decoding() {
  start_program
  # Decode CW from the keyboard: Alt enters the menu bar, whose third command it is.
  xdotool key alt Right Right Return
  wait_for "the decoded-text pane to show" 30 pane_shown || fail "Decode CW did not show the pane"
}

text="CQ CQ DE DL1ABC DL1ABC K"
for wpm in 12 20 25 40; do
  clip=$RIG_DIR/clean$wpm.wav
  "$cwgen" --wpm "$wpm" --pitch 700 --out "$clip" "$text" >/dev/null
  headless=$("$program" --decode "$clip" | words)
  # Played two seconds after the menu command, when decode mode has settled.
  sox -q "$clip" "$RIG_DIR/played$wpm.wav" pad 2 0

  folder=$RIG_DIR/run$wpm
  mkdir "$folder"
  cp fresh/SpecDisplay.pos "$folder/"
  cd "$folder"
  start_decoding
  rig_play "$RIG_DIR/played$wpm.wav"
  if ! wait_for "the window's text at $wpm WPM to read '$headless'" 30 window_reads "$headless"; then
    echo "FAIL: $wpm WPM: the window reads '$(window_text)', --decode '$headless'" >&2
    failures=$((failures + 1))
  elif [[ "$headless" != "$text" ]]; then
    echo "FAIL: $wpm WPM: both read '$headless', sent was '$text'" >&2
    failures=$((failures + 1))
  else
    echo "ok: $wpm WPM: the window and --decode read '$headless'"
  fi
  close_program
  cd "$RIG_DIR"
done

# The robust decoder, with the program stopped for 0.1 s in every half second while it plays:
# its sound waits at the server meanwhile and comes in a burst.
text="CQ CQ DE DL1ABC DL1ABC PSE K"
clip=$RIG_DIR/robust.wav
"$cwgen" --wpm 22 --pitch 650 --level -30 --out "$clip" "$text" >/dev/null
headless=$("$program" --decode "$clip" --robust | words)
sox -q "$clip" "$RIG_DIR/played_robust.wav" pad 2 0
mkdir "$RIG_DIR/robust"
cp fresh/SpecDisplay.pos "$RIG_DIR/robust/"
sed -i '32s/^[^\r]*/1/' "$RIG_DIR/robust/SpecDisplay.pos"
cd "$RIG_DIR/robust"
start_decoding
(
  while :; do
    sleep 0.4
    kill -STOP "$pid" && sleep 0.1
    kill -CONT "$pid"
  done
) 2>/dev/null &
staller=$!
rig_play "$RIG_DIR/played_robust.wav"
kill "$staller"
wait "$staller" 2>/dev/null || true
staller=
kill -CONT "$pid"
if ! wait_for "the robust decoder's text to read '$headless'" 30 window_reads "$headless"; then
  echo "FAIL: robust decoder held up: the window reads '$(window_text)', --decode --robust" \
    "'$headless'" >&2
  failures=$((failures + 1))
elif [[ "$headless" != "$text" ]]; then
  echo "FAIL: robust decoder: both read '$headless', sent was '$text'" >&2
  failures=$((failures + 1))
else
  echo "ok: the robust decoder held up in the window and --decode --robust read '$headless'"
fi
close_program
cd "$RIG_DIR"

if ((failures)); then
  echo "$failures clip(s) read differently" >&2
  exit 1
fi
echo "PASS"
