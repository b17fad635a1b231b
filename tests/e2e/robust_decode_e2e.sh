#!/usr/bin/env bash
# `sonavista --decode --robust` end to end: a noisy generated clip at +3 dB SNR in 500 Hz
# decodes from its first character with at most one character wrong; --robust with a flag of
# the window's own decoder is a usage error.
# Usage: robust_decode_e2e.sh PATH/TO/sonavista PATH/TO/cwgen
set -euo pipefail
program=$(realpath "$1")
cwgen=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

text="CQ CQ DE DL1ABC DL1ABC PSE K"
"$cwgen" --wpm 22 --pitch 650 --level -30 --snr 3 --seed 11 --out noisy.wav "$text" >/dev/null
status=0
"$program" --decode noisy.wav --robust >out.txt 2>err.txt || status=$?
if [[ $status -ne 0 ]]; then
  fail "--robust exited with $status: $(cat err.txt)"
else
  # Characters inserted, dropped or changed, word gaps left out.
  errors=$(python3 - "$text" "$(cat out.txt)" <<'PY'
import sys
want, got = (s.replace(" ", "") for s in sys.argv[1:3])
row = list(range(len(got) + 1))
for i, w in enumerate(want, 1):
    prev, row[0] = row[0], i
    for j, g in enumerate(got, 1):
        prev, row[j] = row[j], min(row[j] + 1, row[j - 1] + 1, prev + (w != g))
print(row[-1])
PY
)
  if [[ $errors -gt 1 ]]; then
    fail "--robust decoded '$(cat out.txt)' from '$text': $errors characters wrong"
  fi
fi

for other in --alt "--dict d.txt"; do
  status=0
  # shellcheck disable=SC2086
  "$program" --decode noisy.wav --robust $other >out.txt 2>err.txt || status=$?
  if [[ $status -ne 2 ]] || ! grep -q "usage:" err.txt; then
    fail "--robust $other: expected a usage error (2), got $status"
  fi
done

if [[ $failures -gt 0 ]]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "robust decoder end to end: OK"
