#!/usr/bin/env bash
# Installs the Debian packages Sonavista needs: "build" for the program, "test" adds the test rig
# (virtual display and audio server, screenshots) and the tools that check the installation and
# build the Debian package. Fast when everything is already there.
set -euo pipefail

build_packages=(cmake ninja-build g++ pkg-config qt6-base-dev libpulse-dev
  libsndfile1-dev libsoxr-dev libxdo-dev libx11-dev libgl-dev)
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev libfftw3-dev xvfb xauth x11-utils
  xdotool imagemagick pulseaudio pulseaudio-utils sox openbox dbus python3 clang libclang-rt-14-dev
  locales desktop-file-utils appstream man-db dpkg-dev file binutils)

wanted=("${build_packages[@]}")
if [[ "${1:-build}" == "test" ]]; then wanted+=("${test_packages[@]}"); fi

missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
