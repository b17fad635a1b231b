#!/usr/bin/env bash
# Installs the Debian packages Sonavista needs: "build" for the program, "package" adds what
# builds the Debian package, "test" adds that and the test rig (virtual display and audio server,
# screenshots) and the checkers of the installed files. Fast when everything is already there.
set -euo pipefail

build_packages=(cmake ninja-build g++ pkg-config qt6-base-dev libpulse-dev
  libsndfile1-dev libsoxr-dev libliquid-dev libfftw3-dev libxdo-dev libx11-dev libgl-dev libhamlib-dev)
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth x11-utils
  xdotool imagemagick pulseaudio pulseaudio-utils sox openbox dbus python3 clang libclang-rt-14-dev
  locales desktop-file-utils appstream man-db binutils lintian libhamlib-utils telnet tlf tmux
  python3-numpy python3-scipy)
package_packages=(dpkg-dev file)

wanted=("${build_packages[@]}")
case "${1:-build}" in
  package) wanted+=("${package_packages[@]}") ;;
  test) wanted+=("${package_packages[@]}" "${test_packages[@]}") ;;
esac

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
