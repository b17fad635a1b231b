#!/usr/bin/env python3
"""Finds the words shown in the decoded-text pane in a screenshot.

Usage: pane_words.py SHOT.png

The pane is the largest connected area of pure white on the screen. Inside it, rows holding
ink (any pixel that is not near white) form the text lines, and within a line the columns of
ink form words; a gap of 8 pixels or more separates two words, so the words of a test pane are
set apart by several spaces. Runs of ink narrower than 3 pixels (the caret) are ignored.

Prints "PANE LEFT TOP WIDTH HEIGHT" for the white area, "SELECTED N" for the number of pixels of
the selection's blue inside it, then one line per word in reading order: "LINE X Y WIDTH", LINE
counting from 0 and X, Y the middle of the word in screen pixels. Exits with 1 when there is no
white area.
"""

import subprocess
import sys

from find_peak_x import read_ppm

WORD_GAP = 8
MIN_WIDTH = 3


def largest_white_area(width, height, pixels):
    """Bounding box (left, top, right, bottom) of the largest 4-connected area of white."""
    white = bytearray(width * height)
    for i in range(width * height):
        if pixels[3 * i] == 255 and pixels[3 * i + 1] == 255 and pixels[3 * i + 2] == 255:
            white[i] = 1
    best_size, best_box = 0, None
    for start in range(width * height):
        if white[start] != 1:
            continue
        white[start] = 2
        stack = [start]
        size, left, top, right, bottom = 0, width, height, -1, -1
        while stack:
            i = stack.pop()
            size += 1
            x, y = i % width, i // width
            left, right, top, bottom = min(left, x), max(right, x), min(top, y), max(bottom, y)
            for j in (i - 1 if x > 0 else -1, i + 1 if x + 1 < width else -1, i - width, i + width):
                if 0 <= j < width * height and white[j] == 1:
                    white[j] = 2
                    stack.append(j)
        if size > best_size:
            best_size, best_box = size, (left, top, right, bottom)
    return best_box


def runs(flags):
    """(start, end) of each run of true values, end exclusive."""
    found, start = [], None
    for i, flag in enumerate(flags + [False]):
        if flag and start is None:
            start = i
        elif not flag and start is not None:
            found.append((start, i))
            start = None
    return found


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    data = subprocess.run(["/usr/bin/convert", sys.argv[1], "-alpha", "off", "-depth", "8",
                           "ppm:-"], check=True, stdout=subprocess.PIPE).stdout
    width, height, pixels = read_ppm(data)
    box = largest_white_area(width, height, pixels)
    if box is None:
        print("pane_words: no white area in the picture", file=sys.stderr)
        return 1
    left, top, right, bottom = box
    print("PANE", left, top, right - left + 1, bottom - top + 1)

    def selected(x, y):
        i = 3 * (y * width + x)
        return pixels[i + 2] - pixels[i] > 80

    print("SELECTED", sum(selected(x, y) for y in range(top, bottom + 1)
                          for x in range(left, right + 1)))

    def ink(x, y):
        i = 3 * (y * width + x)
        return min(pixels[i], pixels[i + 1], pixels[i + 2]) < 230

    rows = [any(ink(x, y) for x in range(left, right + 1)) for y in range(top, bottom + 1)]
    for line, (y0, y1) in enumerate(runs(rows)):
        columns = [any(ink(x, top + y) for y in range(y0, y1)) for x in range(left, right + 1)]
        words = []
        for x0, x1 in runs(columns):
            if words and x0 - words[-1][1] < WORD_GAP:
                words[-1] = (words[-1][0], x1)
            else:
                words.append((x0, x1))
        for x0, x1 in words:
            if x1 - x0 >= MIN_WIDTH:
                print(line, left + (x0 + x1) // 2, top + (y0 + y1) // 2, x1 - x0)
    return 0


if __name__ == "__main__":
    sys.exit(main())
