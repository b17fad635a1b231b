#!/usr/bin/env python3
"""Finds the peak of the green spectrum trace in a screenshot.

Usage: find_peak_x.py SHOT.png LEFT TOP WIDTH HEIGHT [--color R,G,B] [--tolerance T]

LEFT, TOP, WIDTH, HEIGHT is the plot rectangle in screen pixels. The trace is drawn in
RGB 16,255,16 unless --color says otherwise; a pixel counts as trace when every channel is
within T (default 40) of that colour. The highest trace pixel (smallest y) is the peak; when
several pixels of that row belong to the trace, the middle of them is taken.

Prints "X Y PLOTX": the peak's screen coordinates and its position on the plot's frequency
axis, 0 at the left edge to 1000 at the right edge. Exits with 1 when the rectangle holds no
trace pixel, with 2 on bad input.

ImageMagick's convert (/usr/bin/convert) crops the rectangle and writes a binary PPM, which
this script reads with the standard library only.
"""

import argparse
import subprocess
import sys


def read_ppm(data):
    """Width, height and RGB bytes of a binary (P6) PPM with maxval 255."""
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    if fields[0] != b"P6" or int(fields[3]) != 255:
        raise ValueError("not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos + 1:pos + 1 + 3 * width * height]
    if len(pixels) != 3 * width * height:
        raise ValueError("PPM data is short")
    return width, height, pixels


def crop_to_ppm(shot, left, top, width, height):
    geometry = f"{width}x{height}+{left}+{top}"
    return subprocess.run(
        ["/usr/bin/convert", shot, "-crop", geometry, "+repage", "-alpha", "off", "-depth", "8",
         "ppm:-"],
        check=True, stdout=subprocess.PIPE).stdout


def find_peak(width, height, pixels, color, tolerance):
    """(x, y) of the highest trace pixel inside the crop, or None."""
    for y in range(height):
        row = pixels[3 * width * y:3 * width * (y + 1)]
        hits = [x for x in range(width)
                if all(abs(row[3 * x + c] - color[c]) <= tolerance for c in range(3))]
        if hits:
            return (hits[0] + hits[-1]) / 2, y
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("shot")
    parser.add_argument("left", type=int)
    parser.add_argument("top", type=int)
    parser.add_argument("width", type=int)
    parser.add_argument("height", type=int)
    parser.add_argument("--color", default="16,255,16")
    parser.add_argument("--tolerance", type=int, default=40)
    args = parser.parse_args()
    try:
        color = [int(v) for v in args.color.split(",")]
        if len(color) != 3 or args.width < 2 or args.height < 1:
            raise ValueError("bad colour or rectangle")
        width, height, pixels = read_ppm(
            crop_to_ppm(args.shot, args.left, args.top, args.width, args.height))
    except (ValueError, OSError, subprocess.CalledProcessError) as error:
        print(f"find_peak_x: {error}", file=sys.stderr)
        return 2
    if (width, height) != (args.width, args.height):
        print(f"find_peak_x: the rectangle lies partly outside the picture "
              f"({width}x{height} inside)", file=sys.stderr)
        return 2
    peak = find_peak(width, height, pixels, color, args.tolerance)
    if peak is None:
        print("find_peak_x: no trace pixel in the rectangle", file=sys.stderr)
        return 1
    x, y = peak
    plot_x = x * 1000 / (width - 1)
    print(f"{args.left + x:g} {args.top + y} {plot_x:.1f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
