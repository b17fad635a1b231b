#!/usr/bin/env bash
# Builds the Debian package from a release build: build-release/sonavista_<version>_<arch>.deb.
# Install it with: sudo apt install ./build-release/sonavista_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh package
cmake --preset release >/dev/null
cmake --build --preset release
cd build-release
rm -f sonavista_*.deb
cpack -G DEB
ls "$PWD"/sonavista_*.deb
