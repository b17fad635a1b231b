#!/usr/bin/env bash
# Character error rates of the window's decoder and the robust decoder over generated clips,
# from the first character; see robust_accuracy.py beside this script.
#
# Usage: robust_accuracy.sh [BUILD_DIR] [--quick] [--seeds N] [--jobs N] [--only NAME]
#                           [--robust-only] [--no-bound] [--show]
#   BUILD_DIR defaults to build/ in the repository; it must hold sonavista and cwgen.
#   The genie bound needs Debian's python3-numpy and python3-scipy; PYTHON picks the
#   interpreter (/usr/bin/python3, where Debian installs them).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$here/../build
if [[ $# -ge 1 && -d "$1" ]]; then
  build=$1
  shift
fi
sonavista=$build/sonavista
cwgen=$build/tools/cwgen/cwgen
robust=$build/bench/robust_decode
for program in "$sonavista" "$cwgen" "$robust"; do
  if [[ ! -x "$program" ]]; then
    echo "robust_accuracy.sh: $program is missing; build the targets sonavista, cwgen and robust_decode" >&2
    exit 2
  fi
done
python=${PYTHON:-/usr/bin/python3}
[[ -x "$python" ]] || python=python3
exec "$python" "$here/robust_accuracy.py" "$sonavista" "$cwgen" "$robust" "$@"
