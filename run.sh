#!/usr/bin/env bash
# Installs what is missing, builds Sonavista and opens its window.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh build
if [[ ! -f build/CMakeCache.txt ]]; then
  cmake --preset dev -DSONAVISTA_BUILD_BENCH=OFF >/dev/null
fi
cmake --build build --target sonavista
exec ./build/sonavista "$@"
