#!/usr/bin/env bash
# The real program records from the virtual microphone; the microphone is then removed (as a
# USB sound card unplugged). The program must show a message box, keep running without burning
# the processor, and still close normally.
# Usage: device_unplug_e2e.sh PATH/TO/sonavista
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
source "$here/pulse_rig.sh"
rig_start --wm
trap rig_stop EXIT
cd "$RIG_DIR"
fail() { echo "FAIL: $*" >&2; cat program.log >&2; exit 1; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

"$program" >program.log 2>&1 &
pid=$!
sleep 3
kill -0 "$pid" || fail "the program did not start"
windows=$(xdotool search --onlyvisible --name '^Sonavista$' | wc -l)
[[ $windows -eq 1 ]] || fail "expected the main window alone, found $windows windows"

rig_unload_source
for _ in $(seq 50); do
  windows=$(xdotool search --onlyvisible --name '^Sonavista$' | wc -l)
  ((windows >= 2)) && break
  sleep 0.1
done
((windows >= 2)) || fail "no message box after the device was removed"
rig_screenshot unplugged.png
cp unplugged.png "${SONAVISTA_E2E_SHOTS:-/tmp}/device_unplugged.png" 2>/dev/null || true

# Idle with the box up: the processor is not kept busy.
before=$(cpu_ticks "$pid")
sleep 2
after=$(cpu_ticks "$pid")
ticks=$((after - before))
echo "CPU ticks in 2 s with the message box up: $ticks (of $((2 * $(getconf CLK_TCK))))"
((ticks < 40)) || fail "the program uses the processor while it waits"

# Dismiss the box, then close the window from its close box: the program ends.
box=$(xdotool search --onlyvisible --name '^Sonavista$' | tail -n 1)
xdotool windowactivate --sync "$box" key Return
sleep 0.5
kill -0 "$pid" || fail "the program died after the device was removed"
windows=$(xdotool search --onlyvisible --name '^Sonavista$' | wc -l)
[[ $windows -eq 1 ]] || fail "the message box did not go away"
main=$(xdotool search --onlyvisible --name '^Sonavista$')
xdotool windowactivate --sync "$main" key alt+F4
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then kill "$pid"; fail "the program did not close"; fi
wait "$pid" || true
echo "PASS"
