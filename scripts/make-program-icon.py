#!/usr/bin/env python3
"""Draws the program's icon: data/ProgramIcon/pellimore-viewer-N.png for N of
16, 32, 48, 64 and 128 pixels.

A presentation on a stand: a white board with a blue title band and three
bars of a chart, framed in dark slate, on three legs. The windows of the
program show it (16 and 32 pixels in their title bars and the task bar), and
the installation gives it to the desktop's icon theme for the desktop entry.

Run from the repository root: scripts/make-program-icon.py
(--check compares the files with what the script draws).
"""
import os
import sys

from picturekit import line, png, render, rounded, write_or_check

OUT = os.path.join("data", "ProgramIcon")
SIZES = (16, 32, 48, 64, 128)
SAMPLES = 4


def rgb(value, alpha=1.0):
    return (((value >> 16) & 255) / 255, ((value >> 8) & 255) / 255, (value & 255) / 255, alpha)


SLATE = rgb(0x34495E)
BOARD = rgb(0xFDFDFB)
TITLE = rgb(0x2F6FC0)
BARS = (rgb(0xE07020), rgb(0x5E9E3A), rgb(0x2F6FC0))


def layers(n):
    """The icon at n pixels: the shapes in pixel units."""
    s = n / 16.0
    edge = max(1.0, s * 0.9)
    out = []
    # The legs behind the board.
    out.append((line(8 * s, 10 * s, 8 * s, 15.2 * s, max(1.0, 1.1 * s)), SLATE))
    out.append((line(7.2 * s, 10 * s, 3.4 * s, 15.2 * s, max(1.0, 1.1 * s)), SLATE))
    out.append((line(8.8 * s, 10 * s, 12.6 * s, 15.2 * s, max(1.0, 1.1 * s)), SLATE))
    # The board, its frame and title band.
    out.append((rounded(0.6 * s, 1.2 * s, 15.4 * s, 11.4 * s, 1.2 * s), SLATE))
    out.append((rounded(0.6 * s + edge, 1.2 * s + edge, 15.4 * s - edge, 11.4 * s - edge, 0.6 * s), BOARD))
    out.append((rounded(0.6 * s + edge, 1.2 * s + edge, 15.4 * s - edge, 3.8 * s, 0.4 * s), TITLE))
    # Three bars rising from the board's foot.
    foot = 10.0 * s
    for i, (height, colour) in enumerate(zip((2.4, 4.0, 5.4), BARS)):
        x0 = (3.6 + 3.2 * i) * s
        out.append((rounded(x0, foot - height * s, x0 + 2.2 * s, foot, 0.2 * s), colour))
    return out


def main():
    check = "--check" in sys.argv[1:]
    stale = []
    for n in SIZES:
        picture = png(render(layers(n), n, n, SAMPLES))
        write_or_check(os.path.join(OUT, "pellimore-viewer-%d.png" % n), picture, check, stale)
    if stale:
        print("out of date (run scripts/make-program-icon.py): " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
