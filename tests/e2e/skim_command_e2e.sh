#!/usr/bin/env bash
# `sonavista --skim` end to end on a passband rendered by cwscene:
# - a 48 kHz recording with five stations over 20 kHz, a carrier and white noise reports each
#   station once, by pitch, with its call, as text and as a tab-separated table;
# - --band leaves out the stations outside it;
# - bad arguments are one line and exit 2, an unreadable recording one line and exit 1.
# Usage: skim_command_e2e.sh PATH/TO/sonavista PATH/TO/cwscene
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
cwscene=$(realpath "$2")
source "$here/headless_rig.sh"

cat >band.scene <<'SCENE'
rate 48000
seconds 25
noise white
seed 11
station pitch=640 wpm=26 snr=15 start=1 end=24 text="CQ CQ DE DL1ABC DL1ABC K" repeat
station pitch=2200 wpm=32 snr=10 start=2 end=24 text="CQ TEST OK1RR OK1RR TEST" repeat
station pitch=6500 wpm=22 snr=18 start=1.5 end=24 text="CQ DE EA8/G4XYZ EA8/G4XYZ K" repeat
station pitch=12000 wpm=30 snr=12 start=3 end=24 text="TEST S52ZW S52ZW" repeat
station pitch=19500 wpm=18 snr=20 start=1 end=24 text="K1XYZ DE JA1ZLO JA1ZLO K" repeat
carrier pitch=9000 snr=25
SCENE
"$cwscene" band.scene band.wav

run --skim band.wav --format tsv
[[ $status == 0 ]] || fail "--format tsv exited $status: $(cat err.txt)"
[[ $(head -1 out.txt) == $'pitch_hz\tcall\twpm\tsnr_db\ttext' ]] || fail "header: $(head -1 out.txt)"
calls=$(tail -n +2 out.txt | cut -f2 | tr '\n' ' ')
[[ $calls == "DL1ABC OK1RR EA8/G4XYZ S52ZW JA1ZLO " ]] || fail "calls by pitch: '$calls'"$'\n'"$(cat out.txt)"
grep -q $'^640\tDL1ABC\t26\t' out.txt || fail "the 640 Hz row: $(grep DL1ABC out.txt)"

run --skim band.wav
[[ $status == 0 ]] || fail "text exited $status"
grep -q '^   640 Hz  DL1ABC .* CQ CQ DE DL1ABC DL1ABC K' out.txt || fail "text report: $(cat out.txt)"

run --skim band.wav --band 300-3000 --format tsv
calls=$(tail -n +2 out.txt | cut -f2 | tr '\n' ' ')
[[ $calls == "DL1ABC OK1RR " ]] || fail "--band 300-3000 calls: '$calls'"

while IFS='|' read -r expected_status expected_err args; do
  # shellcheck disable=SC2086
  run $args
  [[ $status == "$expected_status" ]] || fail "$args: exit $status, not $expected_status"
  [[ $(wc -l <err.txt) -ge 1 && $(head -1 err.txt) == *"$expected_err"* ]] ||
    fail "$args: $(head -1 err.txt)"
done <<'CASES'
2|--band takes LO-HI in Hz|--skim band.wav --band 3000
2|the band must lie between 50 Hz and 21600 Hz|--skim band.wav --band 100-30000
2|--format takes one of text|--skim band.wav --format csv
1|cannot read|--skim missing.wav
CASES
printf 'not audio' >junk.wav
run --skim junk.wav
[[ $status == 1 && $(wc -l <err.txt) == 1 ]] || fail "junk.wav: exit $status, $(cat err.txt)"

if ((failures > 0)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "skim_command_e2e: all checks passed"
