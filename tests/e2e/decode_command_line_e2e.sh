#!/usr/bin/env bash
# `sonavista --decode` with its options, end to end:
# - without options it prints byte for byte the texts in decode_golden/, which the decoder
#   printed before the options existed (clips at the preset's own rate, so no resampler runs),
#   but for the warm-up of two, which changed when the recording came to start after decode
#   mode's first second;
# - --space 50 puts single spaces between the words of a clean clip;
# - --gain auto decodes a clip 30 dB too weak and one 20 dB too loud (noise over the line) as the
#   clip at the right level, and says on stderr which gain it chose;
# - --output writes the text to a file; a recording that breaks off, or holds less than its
#   header promises, prints its text, one line on stderr and fails; bad arguments are usage
#   errors with exit status 2.
# Usage: decode_command_line_e2e.sh PATH/TO/sonavista PATH/TO/cwgen
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
cwgen=$(realpath "$2")
golden=$here/decode_golden
source "$here/headless_rig.sh"

generate() {
  local out=$1
  shift
  "$cwgen" --out "$out" "$@" >/dev/null 2>&1
}

# ---- No options: today's texts, byte for byte ------------------------------------------------
echo ",THE,QUICK,BROWN,FOX,JUMPS,OVER,LAZY,DOG,CQ,TEST,DE," >dict.txt
qso="VVV VVV CQ CQ DE DL1ABC DL1ABC PSE K"
fox="VVV THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 1234567890"
noisy="VVV CQ TEST DE G4XYZ <BT> RST 599 TNX 73 <SK>"
# name | cwgen options (the text last) | decode options
cases=(
  "qso_default|--wpm 20 --pitch 700 --lead 1500|--dict none.txt"
  "qso_alt|--wpm 20 --pitch 700 --lead 1500 --rate 11025|--alt --dict none.txt"
  "fox_default|--wpm 25 --pitch 650 --lead 1500|--dict none.txt"
  "fox_alt|--wpm 25 --pitch 650 --lead 1500 --rate 11025|--alt --dict none.txt"
  "fox_dictionary|--wpm 25 --pitch 650 --lead 1500|--dict dict.txt"
  "noisy_default|--wpm 18 --pitch 800 --lead 1500 --level -22 --snr 10 --jitter 0.1 --seed 7|"
  "noisy_alt|--wpm 18 --pitch 800 --lead 1500 --level -22 --snr 10 --jitter 0.1 --seed 7 --rate 11025|--alt"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name keying decoding <<<"$entry"
  case $name in
    qso*) text=$qso ;;
    fox*) text=$fox ;;
    *) text=$noisy ;;
  esac
  # shellcheck disable=SC2086 # the options are split on purpose
  generate "$name.wav" $keying "$text"
  # shellcheck disable=SC2086
  run --decode "$name.wav" $decoding
  if [[ $status -ne 0 || -s err.txt ]]; then
    fail "$name: exit $status, stderr: $(cat err.txt)"
  elif ! cmp -s out.txt "$golden/$name.txt"; then
    fail "$name: expected '$(cat "$golden/$name.txt")', printed '$(cat out.txt)'"
  else
    echo "ok: $name prints what it always printed"
  fi
done

# ---- --space 50: one space between words -----------------------------------------------------
for setup in default alt; do
  args=(--decode "qso_$setup.wav" --dict none.txt --space 50)
  [[ $setup == alt ]] && args+=(--alt)
  run "${args[@]}"
  if [[ $status -ne 0 || $(cat out.txt) != *" CQ CQ DE DL1ABC DL1ABC PSE K " ]] ||
    grep -q '  ' out.txt; then
    fail "--space 50 ($setup): exit $status, printed '$(cat out.txt)'"
  else
    echo "ok: --space 50 ($setup): $(cat out.txt)"
  fi
done

# ---- --gain auto -----------------------------------------------------------------------------
# 750 Hz lies on a bin centre; at -20.3 dBFS key-down sits where --gain auto puts it. Noise 25 dB
# below the tone in 500 Hz stays under the threshold line there, and crosses it 20 dB louder.
keying=(--wpm 20 --pitch 750 --lead 1500 --snr 25 --seed 3)
generate right.wav "${keying[@]}" --level -20.3 "$qso"
generate weak.wav "${keying[@]}" --level -50.3 "$qso"
generate loud.wav "${keying[@]}" --level -0.3 "$qso"
run --decode right.wav --dict none.txt --space 50
right=$(cat out.txt)
if [[ $status -ne 0 || $right != *" CQ DE DL1ABC DL1ABC PSE K " ]]; then
  fail "right level: exit $status, printed '$right'"
fi
for clip in weak loud; do
  run --decode "$clip.wav" --dict none.txt --space 50
  [[ $(cat out.txt) == "$right" ]] && fail "$clip: decodes as the right level without --gain auto"
  run --decode "$clip.wav" --dict none.txt --space 50 --gain auto
  if [[ $status -ne 0 || $(cat out.txt) != "$right" || $(wc -l <err.txt) -ne 1 ]] ||
    ! grep -qE '^sonavista: --gain auto chose [-+][0-9.]+ dB$' err.txt; then
    fail "$clip --gain auto: exit $status, stderr '$(cat err.txt)', printed '$(cat out.txt)'"
  else
    echo "ok: $clip --gain auto: $(cat err.txt)"
  fi
done

# ---- --output --------------------------------------------------------------------------------
run --decode qso_default.wav --dict none.txt --output text.txt
if [[ $status -ne 0 || -s out.txt || -s err.txt ]] || ! cmp -s text.txt "$golden/qso_default.txt"; then
  fail "--output: exit $status, stdout '$(cat out.txt)', stderr '$(cat err.txt)'"
else
  echo "ok: --output writes the text to the file"
fi
run --decode qso_default.wav --output no-such-folder/text.txt
if [[ $status -ne 1 || $(wc -l <err.txt) -ne 1 ]] ||
  ! grep -q '^sonavista: cannot write no-such-folder/text.txt: ' err.txt; then
  fail "--output into a missing folder: exit $status, stderr '$(cat err.txt)'"
else
  echo "ok: $(cat err.txt)"
fi
cp qso_default.wav before.wav
run --decode qso_default.wav --output ./qso_default.wav
if [[ $status -ne 2 ]] || ! cmp -s qso_default.wav before.wav; then
  fail "--output onto the recording: exit $status, the recording changed or was accepted"
else
  echo "ok: --output onto the recording is refused"
fi

# ---- A recording that breaks off or holds less than its header promises ---------------------
# A FLAC file with its second half zeroed; a WAV file cut in half; an Ogg file cut inside its
# last page.
sox qso_default.wav broken.flac
sox qso_default.wav cut.ogg
head -c $(($(stat -c %s qso_default.wav) / 2)) qso_default.wav >half.wav
python3 - <<'PY'
with open("broken.flac", "r+b") as f:
    data = bytearray(f.read())
    half = len(data) // 2
    data[half:] = bytes(len(data) - half)
    f.seek(0)
    f.write(data)
with open("cut.ogg", "r+b") as f:
    data = f.read()
    f.truncate((data.rfind(b"OggS") + len(data)) // 2)
PY
for recording in broken.flac half.wav cut.ogg; do
  run --decode "$recording" --dict none.txt
  if [[ $status -ne 1 || $(wc -l <err.txt) -ne 1 || -z $(tr -d ' \n' <out.txt) ]] ||
    ! grep -q "^sonavista: reading $recording failed after [0-9.]* s: " err.txt; then
    fail "$recording: exit $status, stdout '$(cat out.txt)', stderr '$(cat err.txt)'"
  else
    echo "ok: $recording prints '$(cat out.txt)', then: $(cat err.txt)"
  fi
done

# ---- Usage errors ----------------------------------------------------------------------------
for args in "--decode qso_default.wav --gain nan" "--decode qso_default.wav --gain inf" \
  "--decode qso_default.wav --gain -inf" "--decode qso_default.wav --space 50x" \
  "--decode qso_default.wav --space" "--decode qso_default.wav --space 91" \
  "--decode qso_default.wav --threshold -1" "--decode qso_default.wav --lock-freq 100" \
  "--decode qso_default.wav --lock-speed 4" "--decode qso_default.wav --output" \
  "--space 50" "--decode qso_default.wav stray"; do
  # shellcheck disable=SC2086 # the arguments are split on purpose
  run $args
  if [[ $status -ne 2 || -s out.txt ]] || ! head -1 err.txt | grep -q '^sonavista: ' ||
    ! sed -n 2p err.txt | grep -q '^usage: '; then
    fail "'$args': expected exit 2, one line and the usage on stderr; exit $status: $(cat err.txt)"
  else
    echo "ok: '$args': $(head -1 err.txt)"
  fi
done
run --help
if [[ $status -ne 0 || -s err.txt ]] || ! grep -q -- '--space N' out.txt; then
  fail "--help: exit $status"
fi

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "PASS"
