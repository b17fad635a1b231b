#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test layer: unit tests, widget
# tests (offscreen) and end-to-end tests (virtual display and audio server).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh test
preset=${SONAVISTA_PRESET:-dev}
if [[ ! -f build/CMakeCache.txt ]]; then cmake --preset "$preset" >/dev/null; fi
cmake --build build
ctest --test-dir build --output-on-failure -j2
