#!/usr/bin/env bash
# Renders the PNG sizes of the program's icon from its SVG into data/icons/NxN/. The PNGs are
# kept in the repository, so building needs no SVG renderer; run this after changing the SVG.
# Needs rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../data/icons"
name=org.sonavista.Sonavista
for size in 16 24 32 48 64 128 256; do
  mkdir -p "${size}x${size}"
  rsvg-convert --width "$size" --height "$size" "$name.svg" -o "${size}x${size}/$name.png"
done
echo "rendered $(ls -d ./*x*/ | wc -l) sizes of $name"
