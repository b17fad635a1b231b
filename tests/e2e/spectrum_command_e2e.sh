#!/usr/bin/env bash
# `sonavista --spectrum` end to end on recordings made by sox:
# - two tones (700 Hz and 1500 Hz, 20 dB apart) at 44100 Hz, resampled to the analysis rate:
#   the table has one line per bin of the range, its loudest bins are the tones at the right
#   level difference, and the picture is a PNG of the plot with its scale captions round it;
# - a silent recording gives the floor (-140 dB) in every bin; an empty one is refused;
# - usage errors exit 2 with one line; an unreadable recording, one cut short, or an unwritable
#   output exits 1 with one line and leaves no file behind, nor changes one that was there.
# Usage: spectrum_command_e2e.sh PATH/TO/sonavista
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
source "$here/headless_rig.sh"

# Each tone on its own, then mixed, so that the levels are known.
sox -n -r 44100 -b 16 -c 1 low.wav synth 3 sine 700 vol 0.5
sox -n -r 44100 -b 16 -c 1 high.wav synth 3 sine 1500 vol 0.05
sox -m -v 1 low.wav -v 1 high.wav tones.wav
sox -D -n -r 48000 -b 16 -c 1 silent.wav trim 0 2  # -D: no dither, true silence
sox -n -r 48000 -b 16 -c 1 empty.wav trim 0 0

# ---- Two tones: the table and the picture ------------------------------------------------
run --spectrum tones.wav --csv tones.csv --png tones.png --fmax 2000
if [[ $status -ne 0 ]]; then
  fail "two tones: exit $status: $(cat err.txt)"
else
  [[ -s err.txt ]] && fail "two tones: stderr not empty off a terminal: $(cat err.txt)"
  python3 - tones.csv <<'PY' || fail "two tones: table"
import sys
lines = open(sys.argv[1]).read().splitlines()
assert lines[0].startswith("# Sonavista spectrum; sample rate 48000 Hz; FFT size 4096; trace Normal; "), lines[0]
assert lines[1] == "frequency_hz,trace1_db", lines[1]
rows = [tuple(map(float, l.split(","))) for l in lines[2:]]
bin_hz = 48000 / 4096
assert len(rows) == int(2000 / bin_hz) + 1, len(rows)
assert all(abs(f - i * bin_hz) < 1e-9 for i, (f, _) in enumerate(rows))
def loudest(lo, hi):
    return max((r for r in rows if lo <= r[0] <= hi), key=lambda r: r[1])
a, b = loudest(600, 800), loudest(1400, 1600)
assert abs(a[0] - 700) <= bin_hz and abs(b[0] - 1500) <= bin_hz, (a, b)
# Off a bin centre the level depends on where the tone falls; the difference stays near 20 dB.
assert 17 < a[1] - b[1] < 23, (a, b)
assert max(r[1] for r in rows) == a[1]
PY
  size=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); assert d[:8]==b"\x89PNG\r\n\x1a\n"; print("%dx%d" % struct.unpack(">II", d[16:24]))' tones.png) ||
    fail "two tones: tones.png is not a PNG"
  [[ ${size:-} == 334x276 ]] ||
    fail "two tones: picture is ${size:-?}, not the plot and its captions' 334x276"
fi

# Each trace mode runs and names itself in the table.
for mode in normal:Normal maxhold:"Max Hold" average:Average; do
  run --spectrum tones.wav --csv mode.csv --mode "${mode%%:*}" --samples 1024
  head -1 mode.csv 2>/dev/null | grep -q "FFT size 1024; trace ${mode#*:};" ||
    fail "--mode ${mode%%:*}: exit $status, first line: $(head -1 mode.csv 2>/dev/null)"
done

# ---- Silent and empty ---------------------------------------------------------------------
run --spectrum silent.wav --csv silent.csv
if [[ $status -ne 0 ]]; then
  fail "silent: exit $status: $(cat err.txt)"
else
  tail -n +3 silent.csv | awk -F, '$2 != -140 { bad = 1 } END { exit bad }' ||
    fail "silent: not every bin at the -140 dB floor: $(sed -n 3,5p silent.csv)"
fi
run --spectrum empty.wav --csv empty.csv
[[ $status -eq 1 && $(wc -l <err.txt) -eq 1 ]] && grep -q "holds no sound" err.txt ||
  fail "empty: exit $status, stderr: $(cat err.txt)"
[[ -e empty.csv ]] && fail "empty: a table was written"

# ---- Errors -------------------------------------------------------------------------------
usage_cases=(
  "--spectrum tones.wav|--spectrum needs --csv FILE, --png FILE or both"
  "--spectrum tones.wav --csv x.csv --samples 3000|--samples takes one of"
  "--spectrum tones.wav --csv x.csv --fmax 30000|--fmax 30000 lies above 24000 Hz"
  "--spectrum tones.wav --csv x.csv --rate 5512|--fmax 3000 lies above 2756 Hz"
  "--spectrum tones.wav --csv x.csv --fmin 2000 --fmax 1000|--fmin 2000 must lie below --fmax 1000"
  "--spectrum tones.wav --csv x.csv --mode loud|--mode takes one of normal|maxhold|average"
  "--spectrum tones.wav --csv tones.wav|--csv tones.wav would replace the recording"
)
cp tones.wav kept.wav
for entry in "${usage_cases[@]}"; do
  args=${entry%%|*}
  message=${entry#*|}
  # shellcheck disable=SC2086 # the arguments are split on purpose
  run $args
  [[ $status -eq 2 ]] && head -1 err.txt | grep -qF "sonavista: $message" ||
    fail "'$args': exit $status, first line: $(head -1 err.txt)"
done
cmp -s tones.wav kept.wav || fail "a refused command changed the recording"
[[ -e x.csv ]] && fail "a refused command wrote x.csv"

echo "not sound" >garbage.wav
run --spectrum garbage.wav --csv g.csv
[[ $status -eq 1 && $(wc -l <err.txt) -eq 1 ]] && grep -q "^sonavista: cannot read garbage.wav" err.txt ||
  fail "unreadable: exit $status, stderr: $(cat err.txt)"
run --spectrum missing.wav --png g.png
[[ $status -eq 1 && $(wc -l <err.txt) -eq 1 ]] || fail "missing: exit $status, stderr: $(cat err.txt)"
[[ -e g.csv || -e g.png ]] && fail "an unreadable recording left a file"
# A recording cut in half: its header promises 3 s.
head -c $(($(stat -c %s tones.wav) / 2)) tones.wav >half.wav
run --spectrum half.wav --csv g.csv
[[ $status -eq 1 && $(wc -l <err.txt) -eq 1 ]] &&
  grep -q "^sonavista: reading half.wav failed after [0-9.]* s: the file ends before the 3 s its header promises$" err.txt ||
  fail "cut in half: exit $status, stderr: $(cat err.txt)"
[[ -e g.csv ]] && fail "a recording cut in half left a table"

# A table that cannot be put in place: the target is a folder, or its folder is missing.
mkdir place
echo "keep me" >place/old.txt
before=$(ls -A)
for target in place nowhere/t.csv; do
  run --spectrum tones.wav --csv "$target"
  [[ $status -eq 1 && $(wc -l <err.txt) -eq 1 ]] && grep -q "^sonavista: cannot write $target" err.txt ||
    fail "unwritable $target: exit $status, stderr: $(cat err.txt)"
done
[[ $(ls -A) == "$before" && $(ls -A place) == old.txt ]] ||
  fail "unwritable: files were left behind: $(ls -A . place)"

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "ok: --spectrum tables, pictures, silent and empty recordings, errors"
