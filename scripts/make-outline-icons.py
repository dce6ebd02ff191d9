#!/usr/bin/env python3
"""Draws the outline's slide symbol into data/Icons/en/Common/: the small
picture that stands beside every slide's number in the printed outline and
beside a slide's title in the outline text.

  OutlineViewCurrent.png     24 x 17  a slide: a white page with a grey edge,
                                      a blue title bar and two grey lines of
                                      text
  OutlineViewCurrent_PM.png  24 x 17  the same picture, the one the program
                                      takes when its interface is Japanese

The slide has the proportions of a 4:3 page and a transparent row above and
below it, so that the symbols of slides whose titles follow each other do
not touch when the outline stretches them to its line height. The files are
8-bit RGBA PNGs.

Run from the repository root: scripts/make-outline-icons.py
(--check compares the files with what the script draws).
"""
import os
import sys

from picturekit import png, render, rounded, write_or_check

OUT = os.path.join("data", "Icons", "en", "Common")
WIDTH, HEIGHT = 24, 17
SAMPLES = 4


def rgb(value, alpha=1.0):
    return (((value >> 16) & 255) / 255, ((value >> 8) & 255) / 255, (value & 255) / 255, alpha)


EDGE = rgb(0x606060)
PAGE = rgb(0xFFFFFF)
TITLE = rgb(0x2F6FC0)
TEXT = rgb(0x8A8A8A)


def slide():
    """The page from (2, 1) to (22, 16): 20 x 15 pixels on whole pixels, a
    one-pixel edge, the title bar across its top and two lines of text under
    it, the second shorter."""
    return [(rounded(2, 1, 22, 16, 1.0), EDGE), (rounded(3, 2, 21, 15, 0.5), PAGE),
            (rounded(5, 4, 19, 6, 0.4), TITLE), (rounded(5, 8, 19, 9, 0.3), TEXT),
            (rounded(5, 11, 14, 12, 0.3), TEXT)]


def main():
    check = "--check" in sys.argv[1:]
    stale = []
    picture = png(render(slide(), WIDTH, HEIGHT, SAMPLES))
    for name in ("OutlineViewCurrent.png", "OutlineViewCurrent_PM.png"):
        write_or_check(os.path.join(OUT, name), picture, check, stale)
    if stale:
        print("out of date (run scripts/make-outline-icons.py): " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
