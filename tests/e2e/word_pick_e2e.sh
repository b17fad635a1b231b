#!/usr/bin/env bash
# A click on a word of the decoded-text pane types that word into the logger's window titled
# "On Enter". The logger is stood in for by on_enter_window, which writes what it receives to a
# file. The pane gets its text from the keyboard while the decoder hears silence.
#
# Usage: word_pick_e2e.sh [--no-wm] PATH/TO/sonavista PATH/TO/on_enter_window
# --no-wm runs without a window manager, where the window cannot be activated the usual way.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
wm=(--wm)
if [[ "${1:-}" == "--no-wm" ]]; then
  wm=()
  shift
fi
program=$(realpath "$1")
logger=$(realpath "$2")
source "$here/pulse_rig.sh"
rig_name_failures
rig_start "${wm[@]}"
pids=()
stop_all() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rig_stop
}
trap stop_all EXIT
cd "$RIG_DIR"

fail() {
  echo "FAIL: $*" >&2
  rig_describe_windows 'Sonavista|On Enter' >&2
  echo "--- program output" >&2
  cat program.log >&2
  rig_screenshot "${SONAVISTA_E2E_SHOTS:-/tmp}/word_pick_failed.png" 2>/dev/null || true
  exit 1
}

# The pane and its words as pane_words.py finds them on a fresh screenshot.
layout=
read_pane() {
  rig_screenshot shot.png && layout=$(python3 "$here/pane_words.py" shot.png 2>/dev/null)
}
# The pane is shown, and where it was on the screenshot before: the window has settled.
last_pane=
pane_settled() {
  read_pane || return 1
  local pane width height
  pane=$(head -n1 <<<"$layout")
  read -r _ _ _ width height <<<"$pane"
  [[ "$pane" == "$last_pane" ]] && ((width >= 200 && height >= 150)) && return 0
  last_pane=$pane
  return 1
}
# "3 2": the number of words on each line of the pane.
words_per_line() {
  awk '$1 ~ /^[0-9]+$/ { n[$1]++; if ($1 > last) last = $1 } END { for (i = 0; i <= last; i++) printf "%s%d", (i ? " " : ""), n[i] }' <<<"$layout"
}
pane_shows() {
  read_pane && [[ "$(words_per_line)" == "$1" ]]
}
pane_has_selection() {
  read_pane && awk '$1 == "SELECTED" { exit !($2 > 20) }' <<<"$layout"
}
# Clicks the middle of word INDEX on line LINE (both from 0) of the pane last read; a third
# argument of 2 makes it a double click.
click_word() {
  local x y
  read -r x y < <(awk -v line="$1" -v index_="$2" '$1 == line && n++ == index_ { print $2, $3 }' <<<"$layout")
  [[ -n "$x" ]] || fail "no word $2 on line $1 of the pane: $layout"
  xdotool mousemove "$x" "$y" click --repeat "${3:-1}" --delay 80 1
}

start_logger() {  # TITLE FILE X Y
  "$logger" "$@" >>logger.log 2>&1 &
  pids+=($!)
  wait_for "a window titled '$1'" 30 rig_windows_at_least 1 "^$1\$" || fail "the logger window did not appear"
}
holds() {  # FILE TEXT: the file holds exactly TEXT
  cmp -s "$1" <(printf '%s' "$2")
}
expect_received() {  # FILE TEXT WHAT
  if ! wait_for "$3" 30 holds "$1" "$2"; then
    local received
    received=$(cat "$1" 2>/dev/null; printf x)
    fail "$1 holds $(printf '%q' "${received%x}"), expected $(printf '%q' "$2")"
  fi
}

"$program" >program.log 2>&1 &
program_pid=$!
pids+=($program_pid)
wait_for "the Sonavista window" 30 rig_windows_at_least 1 '^Sonavista$' || fail "no window"
main=$(rig_windows '^Sonavista$' | head -n1)

# Decode CW from the keyboard: Alt enters the menu bar, whose third command it is.
rig_activate "$main" || fail "the main window cannot be activated"
xdotool key alt Right Right Return
wait_for "the decoded-text pane to show and settle" 30 pane_settled ||
  fail "Decode CW did not show the pane"

# The pane holds one space. Typing at its start keeps that space at the end, so the decoder,
# which ends a word by appending a space to a pane that does not end in one, adds nothing.
read -r _ pane_left pane_top pane_width pane_height <<<"$layout"
xdotool mousemove $((pane_left + pane_width - 10)) $((pane_top + pane_height - 10)) click 1
xdotool key Home
xdotool type --delay 20 $' ONE     TWO     THREE\rFOUR     FIVE'
wait_for "the pane to show ONE TWO THREE, then FOUR FIVE on a second line" 30 pane_shows "3 2" ||
  fail "the pane shows $(words_per_line) words per line"
typed_layout=$layout
echo "pane: $(head -n1 <<<"$layout")"

# Only a window whose title begins with "On Enter": it is the one.
start_logger "On Enter log" log.txt 0 0
click_word 0 1
expect_received log.txt "TWO" "'On Enter log' to receive TWO"

# An exact "On Enter" wins over the decoy.
start_logger "On Enter" enter.txt 0 120
click_word 0 0
expect_received enter.txt "ONE" "'On Enter' to receive ONE"
# A word that begins a line comes with its line break.
click_word 1 0
expect_received enter.txt $'ONE\nFOUR' "'On Enter' to receive a line break and FOUR"
# A word that ends a line has no carriage return behind it here: a line break in the pane is a
# line feed alone, which ends the word.
click_word 0 2
expect_received enter.txt $'ONE\nFOURTHREE' "'On Enter' to receive THREE"
holds log.txt "TWO" || fail "the decoy received more than TWO: $(printf '%q' "$(cat log.txt)")"

# Without any such window a click does nothing: the program lives on, and nothing is typed into
# its own pane. It is a double click, whose selection shows when the click has been handled; a
# new logger then receives exactly the word clicked next.
for pid in "${pids[@]:1}"; do kill "$pid"; done
pids=("$program_pid")
wait_for "the logger windows to close" 30 eval '(($(rig_window_count "^On Enter") == 0))' ||
  fail "the logger windows did not close"
click_word 1 0 2
wait_for "the double click to select FOUR" 30 pane_has_selection || fail "no selection in the pane"
start_logger "On Enter" enter2.txt 0 120
kill -0 "$program_pid" 2>/dev/null || fail "the program ended after a click without a logger"
click_word 1 1
expect_received enter2.txt "FIVE" "the new 'On Enter' to receive FIVE"
read_pane
[[ "$(words_per_line)" == "3 2" ]] || fail "the pane changed: $layout (was $typed_layout)"
echo "PASS"
