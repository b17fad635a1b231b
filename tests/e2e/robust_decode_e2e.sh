#!/usr/bin/env bash
# `sonavista --decode --robust` end to end:
# - a noisy generated clip at +3 dB SNR in 500 Hz decodes from its first character with at most
#   one character wrong;
# - the options that act on it change what it prints: --space moves where words end, a
#   frequency lock picks the weaker of two stations, --lock-speed holds the speed given;
# - a slow sender's last word, whose gap outlasts the silence after the recording, is printed;
# - noise that steps up prints next to nothing;
# - a QSO turn, the answer 55 Hz away at another speed, with at most two characters wrong;
# - the options of the window's own decoder are usage errors with --robust.
# Usage: robust_decode_e2e.sh PATH/TO/sonavista PATH/TO/cwgen
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
cwgen=$(realpath "$2")
source "$here/headless_rig.sh"

# Decodes with --robust and the options given; the text, trimmed, in $text (empty on failure).
decode() {
  run --decode "$@" --robust
  text=$(sed 's/^ *//; s/ *$//' out.txt)
  if [[ $status -ne 0 ]]; then
    fail "--robust $*: exit status $status: $(cat err.txt)"
    text=
  fi
}

# Characters inserted, dropped or changed between two texts, word gaps left out.
errors() {
  python3 - "$1" "$2" <<'PY'
import sys
want, got = (s.replace(" ", "") for s in sys.argv[1:3])
row = list(range(len(got) + 1))
for i, w in enumerate(want, 1):
    prev, row[0] = row[0], i
    for j, g in enumerate(got, 1):
        prev, row[j] = row[j], min(row[j] + 1, row[j - 1] + 1, prev + (w != g))
print(row[-1])
PY
}

# ---- A weak signal ------------------------------------------------------------------------------
sent="CQ CQ DE DL1ABC DL1ABC PSE K"
"$cwgen" --wpm 22 --pitch 650 --level -30 --snr 3 --seed 11 --out noisy.wav "$sent" >/dev/null
decode noisy.wav
if [[ $(errors "$sent" "$text") -gt 1 ]]; then
  fail "+3 dB: decoded '$text' from '$sent': more than one character wrong"
fi

# ---- Word spacing -------------------------------------------------------------------------------
sent="THE QUICK BROWN FOX JUMPS"
"$cwgen" --wpm 25 --pitch 700 --level -20 --snr 20 --out clean.wav "$sent" >/dev/null
decode clean.wav
as_learnt=$text
decode clean.wav --space 30
[[ $text == "$as_learnt" ]] || fail "--space 30 (the window's value) printed '$text', without it '$as_learnt'"
decode clean.wav --space 15
[[ $text == "$sent" ]] || fail "--space 15 printed '$text', expected '$sent'"
decode clean.wav --space 90
[[ $text == "${sent// /}" ]] || fail "--space 90 printed '$text', expected the words run together"

# ---- Two stations: the stronger one, or the one the lock is set on ----------------------------
"$cwgen" --wpm 22 --pitch 600 --level -20 --snr 10 --qrm-offset 300 --qrm-level -6 --qrm-wpm 18 \
  --qrm-text "TEST DE W1AW" --out two.wav "CQ CQ DE DL1ABC DL1ABC K" >/dev/null
decode two.wav
[[ $text == "CQ CQ DE DL1ABC DL1ABC K" ]] || fail "two stations, no lock: printed '$text'"
for lock in --lock-freq --lock-freq-narrow; do
  decode two.wav "$lock" 900
  [[ $text == *"TEST DE W1AW"* && $text != *DL1ABC* ]] ||
    fail "two stations, $lock 900: printed '$text', expected the station at 900 Hz"
done

# ---- A held speed -------------------------------------------------------------------------------
decode two.wav --lock-speed 22
[[ $text == "CQ CQ DE DL1ABC DL1ABC K" ]] || fail "--lock-speed 22 (the sender's): printed '$text'"
decode two.wav --lock-speed 11
if [[ $(errors "CQ CQ DE DL1ABC DL1ABC K" "$text") -lt 5 ]]; then
  fail "--lock-speed 11 (half the sender's): printed '$text', as if the speed were not held"
fi

# ---- A slow sender's last word ------------------------------------------------------------------
"$cwgen" --wpm 6 --pitch 700 --level -20 --snr 20 --out slow.wav "CQ DE K" >/dev/null
decode slow.wav
[[ $text == "CQ DE K" ]] || fail "6 WPM: printed '$text', expected 'CQ DE K'"

# ---- Noise that steps up ----------------------------------------------------------------------
# Quiet noise, then noise 36 dB louder, as when a receiver's audio comes back: noise alone prints
# nothing, and the step must not turn it into garbage (it gave some 170 characters, and the
# second of digital silence the headless decoder hears first gave some 15 on noise alone). At
# most the weak E sent at the end comes out.
"$cwgen" --wpm 22 --pitch 650 --level -30 --snr 3 --seed 5 --lead 25000 --tail 100 \
  --out noise.wav E >/dev/null
sox -R -n -r 48000 -c 1 -b 16 quiet.wav synth 4 whitenoise vol 0.003
sox quiet.wav noise.wav step.wav
for clip in noise step; do
  decode $clip.wav
  [[ ${#text} -le 1 ]] || fail "$clip.wav: printed ${#text} characters of garbage: '$text'"
done

# ---- A QSO turn ---------------------------------------------------------------------------------
# The answering station comes back 55 Hz away at its own speed: its first call is copied too.
sent="CQ CQ DE VE7CC VE7CC K"
answer="VE7CC DE N0AX N0AX K"
"$cwgen" --wpm 22 --pitch 650 --level -30 --snr 10 --seed 4 --answer "$answer" \
  --answer-pause 1200 --answer-offset 55 --answer-wpm 17.6 --out turn.wav "$sent" >/dev/null
decode turn.wav
if [[ $(errors "$sent $answer" "$text") -gt 2 ]]; then
  fail "QSO turn: decoded '$text' from '$sent $answer': more than two characters wrong"
fi

# ---- Options of the window's own decoder ------------------------------------------------------
for other in --alt "--dict d.txt" "--threshold 700" --agc --separate --no-gather "--gain auto"; do
  # shellcheck disable=SC2086 # the option and its value are split on purpose
  run --decode noisy.wav --robust $other
  if [[ $status -ne 2 ]] || ! grep -q "^sonavista: ${other%% *} .*not with --robust$" err.txt ||
    ! grep -q "usage:" err.txt; then
    fail "--robust $other: expected a one-line usage error (2), got $status: $(head -1 err.txt)"
  fi
done

if [[ $failures -gt 0 ]]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "robust decoder end to end: OK"
