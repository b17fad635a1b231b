#!/usr/bin/env bash
# `sonavista --skim FILE --format spots` end to end on a passband rendered by cwscene: each
# station's call once as a DX-cluster spot line at its RF frequency for the dial and mode given,
# timed from the recording's start, with the spotter given; and the spot options' errors.
# Usage: skim_spots_e2e.sh PATH/TO/sonavista PATH/TO/cwscene
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
cwscene=$(realpath "$2")
source "$here/headless_rig.sh"

cat >band.scene <<'SCENE'
rate 48000
seconds 20
noise white
seed 11
station pitch=640 wpm=26 snr=15 start=1 end=19 text="CQ CQ DE DL1ABC DL1ABC K" repeat
station pitch=2200 wpm=24 snr=15 start=2 end=19 text="K1XYZ DE OK1RR OK1RR K" repeat
SCENE
"$cwscene" band.scene band.wav

# CW at 14025 kHz with the rig's CW pitch at 600 Hz: 640 Hz is 14025.0 kHz, 2200 Hz 14026.6.
run --skim band.wav --dial 14025 --own-call dl9zz --start 2358 --format spots
[[ $status == 0 ]] || fail "--format spots exited $status: $(cat err.txt)"
grep -q '^DX de DL9ZZ-#:   14025\.0  DL1ABC         CW   ' out.txt ||
  fail "no CQ spot of DL1ABC at 14025.0: $(cat out.txt)"
grep -q '^DX de DL9ZZ-#:   14026\.6  OK1RR          CW   .* DE      ' out.txt ||
  fail "no DE spot of OK1RR at 14026.6: $(cat out.txt)"
[[ $(grep -c DL1ABC out.txt) == 1 ]] || fail "DL1ABC spotted more than once: $(cat out.txt)"
awk '{ if (substr($0, 71, 5) !~ /^(2358|2359)Z$/) exit 1 }' out.txt ||
  fail "spot times not from the recording's start at 2358Z: $(cat out.txt)"
# LSB: the stations lie below the dial.
run --skim band.wav --dial 14030 --mode lsb --format spots
grep -q '^DX de NOCALL-#:  14029\.4  DL1ABC ' out.txt || fail "LSB spot: $(cat out.txt)"

# Errors: one line, exit 2.
while IFS='|' read -r message args; do
  # shellcheck disable=SC2086
  run $args
  [[ $status == 2 ]] || fail "$args exited $status, not 2"
  grep -qF -- "$message" err.txt || fail "$args: $(head -1 err.txt)"
done <<'CASES'
--format spots needs --dial|--skim band.wav --format spots
go with --format spots only|--skim band.wav --dial 14025
--mode takes one of cw|--skim band.wav --dial 14025 --mode am --format spots
--own-call takes a call sign|--skim band.wav --dial 14025 --own-call G4XYZ-1 --format spots
--start takes the recording's start|--skim band.wav --dial 14025 --start 2460 --format spots
CASES

[[ $failures == 0 ]] && echo "skim spots e2e: ok"
exit $((failures > 0))
