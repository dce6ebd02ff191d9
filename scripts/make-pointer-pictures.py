#!/usr/bin/env python3
"""Draws the show's nine picture pointers into data/Icons/en/Common/: the
pictures of the "RuzuImageCursor" commands, which the show turns into
pointers at its zoom. Each picture is an 8-bit RGBA PNG whose hot spot (the
point that clicks) is where the command's table puts it:

  finger.png   40 x 52   (20, 10)  a hand pointing up and to the left, the
                                   fingertip
  bulb.PNG    248 x 248  (124, 124) a lit bulb in a wide glow, its centre
  arrow.png    48 x 48   (4, 4)    a large arrow, its tip
  circle.png  106 x 106  (53, 53)  a red ring, its centre
  peke.png    106 x 106  (53, 53)  a red cross, its centre
  cat.png      40 x 40   (20, 20)  a cat's face, its centre
  mouse.png    32 x 44   (10, 5)   a computer mouse, the end of its cable
  star.png     42 x 40   (21, 15)  a yellow star, above its middle
  baton.png    64 x 64   (10, 7)   a pointing stick, its tip

Every picture has a dark or light edge so that it shows on light and dark
slides. Run from the repository root: scripts/make-pointer-pictures.py
(--check compares the files with what the script draws).
"""
import os
import sys

from picturekit import disc, line, png, polygon, render, ring, rounded, star, write_or_check

SAMPLES = 4
OUT = os.path.join("data", "Icons", "en", "Common")

OUTLINE = (0.08, 0.08, 0.08, 1.0)
WHITE = (1.0, 1.0, 1.0, 1.0)
RED = (0.88, 0.08, 0.08, 1.0)
SKIN = (1.0, 0.86, 0.70, 1.0)
YELLOW = (1.0, 0.85, 0.10, 1.0)


def finger():
    """A hand pointing up and to the left: the index finger from the
    fingertip at (20, 10) down to the fist at the lower right, the thumb
    standing out to the left below it, drawn as an outline around the skin;
    the curled fingers' folds show on the fist."""
    def hand(grow):
        index = line(21.3, 13.6, 26.5, 28.0, 7.6 + 2 * grow)
        fist = line(27.0, 31.5, 29.0, 39.0, 16.0 + 2 * grow)
        thumb = line(22.0, 38.0, 14.0, 28.5, 6.8 + 2 * grow)
        return index | fist | thumb
    folds = line(31.0, 28.0, 36.0, 30.0, 1.0) | line(32.0, 33.0, 37.0, 35.0, 1.0) \
        | line(31.5, 38.0, 36.0, 40.0, 1.0) | line(19.0, 36.5, 23.5, 35.5, 1.0)
    return 40, 52, [(hand(1.6), OUTLINE), (hand(0.0), SKIN), (folds, (0.55, 0.40, 0.30, 1.0))]


def bulb():
    """A bulb at the centre of a wide yellow glow that fades outwards."""
    c = 124.0
    layers = []
    for step in range(8, 0, -1):
        layers.append((disc(c, c, 30.0 + step * 11.5), (1.0, 0.95, 0.45, 0.06 + 0.015 * (8 - step))))
    glass = disc(c, c - 8.0, 20.0) | polygon([(c - 13.0, c + 4.0), (c + 13.0, c + 4.0), (c + 8.0, c + 20.0),
                                               (c - 8.0, c + 20.0)])
    base = rounded(c - 9.0, c + 20.0, c + 9.0, c + 32.0, 3.0)
    threads = line(c - 8.0, c + 24.0, c + 8.0, c + 24.0, 1.4) | line(c - 8.0, c + 28.0, c + 8.0, c + 28.0, 1.4)
    filament = line(c - 6.0, c + 2.0, c - 3.0, c - 8.0, 1.6) | line(c - 3.0, c - 8.0, c, c + 2.0, 1.6) \
        | line(c, c + 2.0, c + 3.0, c - 8.0, 1.6) | line(c + 3.0, c - 8.0, c + 6.0, c + 2.0, 1.6)
    layers += [(glass, OUTLINE), (disc(c, c - 8.0, 18.0) | polygon([(c - 11.0, c + 4.0), (c + 11.0, c + 4.0),
                                                                     (c + 6.5, c + 19.0), (c - 6.5, c + 19.0)]),
                                  YELLOW),
               (base, (0.45, 0.45, 0.48, 1.0)), (threads, OUTLINE), (filament, (0.85, 0.35, 0.0, 1.0))]
    return 248, 248, layers


def arrow():
    """A large white arrow with a black edge, its tip at (4, 4)."""
    def shape(grow):
        return polygon([(4.0 - grow * 0.6, 4.0 - grow * 1.2), (4.0 - grow * 0.6, 38.0 + grow * 1.4),
                        (13.0, 29.5 + grow * 0.4), (20.5 - grow * 0.4, 45.0 + grow), (28.0 + grow, 41.5),
                        (20.5 + grow * 0.4, 26.5 - grow * 0.2), (32.0 + grow * 1.4, 26.5 - grow * 0.2)])
    return 48, 48, [(shape(2.0), OUTLINE), (shape(0.0), WHITE)]


def circle():
    c = 53.0
    return 106, 106, [(ring(c, c, 44.0, 9.0), WHITE), (ring(c, c, 44.0, 6.0), RED)]


def cross():
    c = 53.0
    d = 36.0

    def strokes(width):
        return line(c - d, c - d, c + d, c + d, width) | line(c + d, c - d, c - d, c + d, width)
    return 106, 106, [(strokes(14.0), WHITE), (strokes(10.0), RED)]


def cat():
    def head(grow):
        return disc(20.0, 22.0, 13.0 + grow) | polygon([(7.0 - grow, 20.0), (8.0 - grow, 3.0 - grow * 1.5),
                                                        (18.0, 11.0)]) \
            | polygon([(33.0 + grow, 20.0), (32.0 + grow, 3.0 - grow * 1.5), (22.0, 11.0)])
    eyes = disc(15.0, 20.0, 2.0) | disc(25.0, 20.0, 2.0)
    nose = polygon([(18.5, 25.0), (21.5, 25.0), (20.0, 27.0)])
    whiskers = line(3.0, 26.0, 13.0, 27.0, 0.9) | line(3.0, 30.0, 13.0, 28.5, 0.9) \
        | line(37.0, 26.0, 27.0, 27.0, 0.9) | line(37.0, 30.0, 27.0, 28.5, 0.9)
    return 40, 40, [(head(1.4), OUTLINE), (head(0.0), (0.96, 0.62, 0.25, 1.0)), (eyes | nose | whiskers, OUTLINE)]


def mouse():
    """A computer mouse, its cable running up to the hot spot."""
    def body(grow):
        return rounded(6.0 - grow, 14.0 - grow, 28.0 + grow, 42.0 + grow, 10.0 + grow)
    cable = line(10.0, 5.0, 14.0, 9.0, 1.6) | line(14.0, 9.0, 17.0, 14.0, 1.6)
    buttons = line(17.0, 15.0, 17.0, 25.0, 1.2) | line(7.0, 25.0, 27.0, 25.0, 1.2)
    return 32, 44, [(cable, OUTLINE), (body(1.4), OUTLINE), (body(0.0), (0.85, 0.87, 0.90, 1.0)),
                    (buttons, OUTLINE)]


def star_picture():
    return 42, 40, [(star(21.0, 21.0, 20.0, 8.5), OUTLINE), (star(21.0, 21.3, 17.0, 7.0), YELLOW)]


def baton():
    """A pointing stick from its tip at (10, 7) down to a grip."""
    return 64, 64, [(line(10.0, 7.0, 52.0, 52.0, 5.0), OUTLINE), (line(10.0, 7.0, 52.0, 52.0, 3.0),
                                                                   (0.80, 0.62, 0.35, 1.0)),
                    (line(40.0, 40.0, 57.0, 58.0, 9.0), OUTLINE),
                    (line(40.0, 40.0, 57.0, 58.0, 7.0), (0.25, 0.16, 0.10, 1.0)),
                    (disc(10.0, 7.0, 2.6), RED)]


PICTURES = {
    "finger.png": finger,
    "bulb.PNG": bulb,
    "arrow.png": arrow,
    "circle.png": circle,
    "peke.png": cross,
    "cat.png": cat,
    "mouse.png": mouse,
    "star.png": star_picture,
    "baton.png": baton,
}


def main():
    check = "--check" in sys.argv[1:]
    stale = []
    for name, draw in PICTURES.items():
        width, height, layers = draw()
        write_or_check(os.path.join(OUT, name), png(render(layers, width, height, SAMPLES)), check, stale)
    if stale:
        print("out of date (run scripts/make-pointer-pictures.py): " + ", ".join(stale))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
