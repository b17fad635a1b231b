#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test layer: unit tests, widget
# tests (offscreen) and end-to-end tests (virtual display and audio server).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh test
cmake --preset "${SONAVISTA_PRESET:-dev}" -DSONAVISTA_BUILD_TESTS=ON -DSONAVISTA_BUILD_BENCH=ON \
  >/dev/null
cmake --build build
ctest --test-dir build --output-on-failure -j2
