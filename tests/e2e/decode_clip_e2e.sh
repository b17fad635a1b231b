#!/usr/bin/env bash
# `sonavista --decode` end to end: a clean generated clip decodes to its text after the warm-up,
# with the default and the "Alt Decode Setup" presets; usage errors exit 2, an unreadable file
# exits 1 with one line on stderr, and a silent recording or one shorter than a block decodes to
# nothing without complaint.
# Usage: decode_clip_e2e.sh PATH/TO/sonavista PATH/TO/cwgen
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
cwgen=$(realpath "$2")
source "$here/headless_rig.sh"

# The decoded characters without the separators the word handling writes.
stream() {
  tr -d ' _\n\r' <out.txt
}

# VVV is the tuning call that opens a transmission, and here it is also the decoder's warm-up:
# the first mark seeds the dash estimate, so V's dots count as dashes until two marks in a row
# fall outside the speed window, which V's lone dash never gives. From the first C on, every
# character must come out exactly, and nothing may follow the K.
"$cwgen" --wpm 20 --pitch 700 --lead 1500 --out clip.wav \
  "VVV VVV CQ CQ DE DL1ABC DL1ABC PSE K" >/dev/null
expected=CQCQDEDL1ABCDL1ABCPSEK
for setup in default --alt; do
  args=(--decode clip.wav --dict no-dictionary.txt)
  [[ $setup == --alt ]] && args+=(--alt)
  run "${args[@]}"
  decoded=$(stream)
  if [[ $status -ne 0 || -s err.txt ]]; then
    fail "$setup: exit $status, stderr: $(cat err.txt)"
  elif [[ $decoded != *"$expected" ]]; then
    fail "$setup: expected the stream to end with $expected, decoded: $(cat out.txt)"
  else
    echo "ok: $setup decodes $(cat out.txt)"
  fi
done

# Usage errors: exit 2 with the usage text on stderr and nothing on stdout.
for args in "--decode" "--decode clip.wav --bogus" "--decode clip.wav --gain loud" \
  "--decode clip.wav --dict"; do
  # shellcheck disable=SC2086 # the arguments are split on purpose
  run $args
  if [[ $status -ne 2 || -s out.txt ]] || ! grep -q '^usage: ' err.txt; then
    fail "'$args': expected exit 2 with the usage on stderr, got exit $status: $(cat err.txt)"
  else
    echo "ok: '$args' is a usage error"
  fi
done

# A file that cannot be read: exit 1, one line naming the file on stderr, nothing on stdout.
echo "not a recording" >text.wav
for file in missing.wav text.wav; do
  run --decode "$file"
  if [[ $status -ne 1 || -s out.txt || $(wc -l <err.txt) -ne 1 ]] ||
    ! grep -q "^sonavista: cannot read $file: " err.txt; then
    fail "$file: expected exit 1 and one line on stderr, got exit $status: $(cat err.txt)"
  else
    echo "ok: $file: $(cat err.txt)"
  fi
done

# Silence, a recording shorter than one block (256 samples) and an empty one: no text, no error.
python3 - <<'EOF'
import wave
for name, frames in (("silent.wav", 3 * 48000), ("short.wav", 100), ("empty.wav", 0)):
    with wave.open(name, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(48000)
        w.writeframes(b"\0\0" * frames)
EOF
for file in silent.wav short.wav empty.wav; do
  for setup in default --alt; do
    args=(--decode "$file")
    [[ $setup == --alt ]] && args+=(--alt)
    run "${args[@]}"
    if [[ $status -ne 0 || -s err.txt || -n $(stream) ]]; then
      fail "$file $setup: expected no text and no error, got exit $status," \
        "stdout '$(cat out.txt)', stderr '$(cat err.txt)'"
    else
      echo "ok: $file $setup decodes to nothing"
    fi
  done
done

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "PASS"
