#!/usr/bin/env bash
# The skimmer against the robust decoder told each station's pitch, over the passband scenes of
# skimmer_scenes/, and its speed; see skimmer_accuracy.py beside this script.
#
# Usage: skimmer_accuracy.sh [BUILD_DIR] [--only NAME] [--keep DIR] [--reseed N] [--no-speed]
#   BUILD_DIR defaults to build/ in the repository; it must hold sonavista, cwscene and
#   skimmer_events. SHOW=1 prints every station's copy.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$here/../build
if [[ $# -ge 1 && -d "$1" ]]; then
  build=$1
  shift
fi
sonavista=$build/sonavista
cwscene=$build/tools/cwscene/cwscene
events=$build/bench/skimmer_events
for program in "$sonavista" "$cwscene" "$events"; do
  if [[ ! -x "$program" ]]; then
    echo "skimmer_accuracy.sh: $program is missing; build the targets sonavista, cwscene and skimmer_events" >&2
    exit 2
  fi
done
# It shares the robust bench's scoring, which imports numpy: Debian's python3-numpy is where
# PYTHON (/usr/bin/python3 unless told) finds it.
python=${PYTHON:-/usr/bin/python3}
[[ -x "$python" ]] || python=python3
exec "$python" "$here/skimmer_accuracy.py" "$cwscene" "$events" "$sonavista" "$@"
