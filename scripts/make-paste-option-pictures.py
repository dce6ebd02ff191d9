#!/usr/bin/env python3
"""Draws the paste options button's pictures: data/Icons/en/Common/.

Buttons (22 x 22): "source" (a page with a warm swatch: keep the source
formatting), "target" (a page with a cool swatch: use the destination's
formatting) and "text_only" (lines of text), each plain, hovered ("_h") and
selected ("_select"). Backgrounds: instant_option (two buttons, 56 x 37) and
instant_option3 (three buttons, 78 x 37), with the button row 6 pixels in
and 9 down. The program picks them by UI language with the "_enu" suffix.

Run from the repository root: scripts/make-paste-option-pictures.py
(--check compares the files with what the script draws).
"""
import os
import sys

from picturekit import png, polygon, render, rounded, write_or_check

OUT = os.path.join("data", "Icons", "en", "Common")
BUTTON = 22
SAMPLES = 4


def rgb(value, alpha=1.0):
    return (((value >> 16) & 255) / 255, ((value >> 8) & 255) / 255, (value & 255) / 255, alpha)


GREY = rgb(0x606060)
WHITE = rgb(0xFFFFFF)
FRAMES = {
    "": None,
    "_h": (rgb(0x7DA2CE), rgb(0xDBE8F7)),
    "_select": (rgb(0x3C6FB0), rgb(0xB9D0EE)),
}


def state_layers(suffix):
    frame = FRAMES[suffix]
    if not frame:
        return []
    edge, fill = frame
    return [(rounded(0, 0, BUTTON, BUTTON, 3), edge), (rounded(1, 1, BUTTON - 1, BUTTON - 1, 2.5), fill)]


def page(swatch):
    return [(rounded(5, 3, 17, 19.5, 0.5), GREY), (rounded(6, 4, 16, 18.5, 0.3), WHITE),
            (rounded(7.5, 6, 14.5, 11, 0.3), swatch), (rounded(7.5, 13, 14.5, 14, 0.3), GREY),
            (rounded(7.5, 15.5, 12, 16.5, 0.3), GREY)]


def text_lines():
    dark = rgb(0x404040)
    return [(rounded(5, 6, 17, 8, 0.6), dark), (rounded(5, 10, 17, 12, 0.6), dark),
            (rounded(5, 14, 13, 16, 0.6), dark)]


BUTTONS = {
    "source": page(rgb(0xE07020)),
    "target": page(rgb(0x2F6FC0)),
    "text_only": text_lines(),
}


def background(width):
    middle = width / 2
    return [(rounded(0, 0, width, 37, 4), rgb(0x8A8A8A)), (rounded(1, 1, width - 1, 36, 3.5), rgb(0xF4F4F4)),
            (polygon([(middle - 4, 3), (middle + 4, 3), (middle, 7)]), rgb(0x8A8A8A))]


def main():
    check = "--check" in sys.argv[1:]
    stale = []
    for name, layers in BUTTONS.items():
        for suffix in FRAMES:
            picture = png(render(state_layers(suffix) + layers, BUTTON, BUTTON, SAMPLES))
            write_or_check(os.path.join(OUT, "%s%s_enu.png" % (name, suffix)), picture, check, stale)
    for name, width in (("instant_option", 56), ("instant_option3", 78)):
        write_or_check(os.path.join(OUT, name + "_enu.png"), png(render(background(width), width, 37, SAMPLES)),
                       check, stale)
    if stale:
        print("out of date (run scripts/make-paste-option-pictures.py): " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
