#!/usr/bin/env bash
# Character error rate and speed of `sonavista --decode` on generated CW clips: 12..40 WPM,
# clean and at +10, +3 and 0 dB SNR in 500 Hz, with and without timing jitter, default and
# "Alt Decode Setup" presets. The method (levels, gain calibration, alignment after the first
# word, timing) is described at the top of decode_accuracy.py beside this script.
#
# Usage: decode_accuracy.sh [BUILD_DIR | SONAVISTA CWGEN] [--quick] [--show] [--csv FILE]
#                           [--keep DIR]
#   BUILD_DIR defaults to build/ in the repository; it must hold sonavista (built with the GUI)
#   and tools/cwgen/cwgen. The full run takes a few minutes; --quick about one.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [[ $# -ge 2 && -x "$1" && ! -d "$1" && -x "$2" ]]; then
  sonavista=$1
  cwgen=$2
  shift 2
else
  build=$here/../build
  if [[ $# -ge 1 && -d "$1" ]]; then
    build=$1
    shift
  fi
  sonavista=$build/sonavista
  cwgen=$build/tools/cwgen/cwgen
fi
for program in "$sonavista" "$cwgen"; do
  if [[ ! -x "$program" ]]; then
    echo "decode_accuracy.sh: $program is missing; build the targets sonavista and cwgen" >&2
    exit 2
  fi
done
exec python3 "$here/decode_accuracy.py" "$sonavista" "$cwgen" "$@"
