#!/usr/bin/env python3
"""Finds the spectrum plot's frame in a screenshot from its white grid lines.

Usage: plot_frame.py SHOT.png

Prints "LEFT TOP WIDTH HEIGHT": the rectangle from the leftmost to the rightmost vertical grid
line (plot x 0 and 1000) and from the top to the bottom grid line. A column or row counts as a
grid line when it holds at least half as many white pixels as the most white one. Exits with 1
when no grid is found.
"""

import sys

from find_peak_x import read_ppm
import subprocess


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    data = subprocess.run(["/usr/bin/convert", sys.argv[1], "-alpha", "off", "-depth", "8",
                           "ppm:-"], check=True, stdout=subprocess.PIPE).stdout
    width, height, pixels = read_ppm(data)
    white = bytes([255, 255, 255])
    columns = [0] * width
    rows = [0] * height
    for y in range(height):
        base = 3 * width * y
        for x in range(width):
            if pixels[base + 3 * x:base + 3 * x + 3] == white:
                columns[x] += 1
                rows[y] += 1
    if max(columns) == 0:
        print("plot_frame: no white grid in the picture", file=sys.stderr)
        return 1
    lines_x = [x for x, n in enumerate(columns) if n >= max(columns) / 2]
    lines_y = [y for y, n in enumerate(rows) if n >= max(rows) / 2]
    left, right, top, bottom = lines_x[0], lines_x[-1], lines_y[0], lines_y[-1]
    print(left, top, right - left + 1, bottom - top + 1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
