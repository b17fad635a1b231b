#!/usr/bin/env bash
# tlf, Debian's contest logger, connects to the spot server as to a DX cluster, logs in after the
# server's call-sign question, and shows a spotted call in its band map at its RF frequency.
# tlf runs in a tmux session of its own; its screen is read with capture-pane.
# Usage: spot_tlf_e2e.sh PATH/TO/spot_service_driver
set -euo pipefail
driver=$(realpath "$1")
work=$(mktemp -d)
session="sonavista-tlf-$$"
cleanup() {
  tmux kill-session -t "$session" 2>/dev/null || true
  [[ -n "${driver_pid:-}" ]] && kill "$driver_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

# Waits until `command` succeeds, or gives up with what it waited for.
wait_until() {
  local what=$1
  shift
  for _ in $(seq 300); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  echo "FAIL: gave up waiting for $what" >&2
  echo "--- tlf's screen:" >&2
  tmux capture-pane -t "$session" -p >&2 || true
  echo "--- the driver's output:" >&2
  cat "$work/driver.out" >&2 || true
  exit 1
}

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
mkfifo driver.fifo
"$driver" --port "$port" --dial 14025 --own-call DL1ABC <driver.fifo >driver.out &
driver_pid=$!
exec 3>driver.fifo
wait_until "the spot server listening" grep -q "127.0.0.1:$port" driver.out

mkdir tlf
cat >tlf/logcfg.dat <<CONFIG
CALL=DL1ABC
TELNETHOST=127.0.0.1
TELNETPORT=$port
CLUSTERLOGIN=DL1ABC
BANDMAP
RULES=qso
CONFIG
tmux new-session -d -s "$session" -x 160 -y 50 "cd '$work/tlf' && TERM=xterm tlf"
screen_has() { tmux capture-pane -t "$session" -p | grep -q "$1"; }
wait_until "tlf's first screen" screen_has "."
tmux send-keys -t "$session" Enter
wait_until "tlf logged in to the spot server" grep -q "1 client" driver.out

echo "900 G4XYZ cq 25 18" >&3
wait_until "G4XYZ in tlf's band map at 14025.3" screen_has "14025\.3.*G4XYZ"
echo "ok: tlf shows the spot in its band map:"
tmux capture-pane -t "$session" -p | grep "G4XYZ"
