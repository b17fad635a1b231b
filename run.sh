#!/usr/bin/env bash
# Installs what is missing, builds Sonavista and opens its window. Arguments go to the program
# (for example: ./run.sh --decode recording.wav).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh build
cmake --preset dev -DSONAVISTA_BUILD_TESTS=OFF -DSONAVISTA_BUILD_BENCH=OFF >/dev/null
cmake --build build --target sonavista cwgen
exec ./build/sonavista "$@"
