#!/usr/bin/env python3
"""Draws the show's two laser pointers as animated cursor files:
data/Icons/en/Common/spotlaser.ani (a red dot whose glow pulses) and
data/Icons/en/Common/underlinelaser.ani (a red stroke under the pointer whose
glow pulses), the pictures of the "RuzuLaserCursor" command.

Each file is a RIFF "ACON" file: an "anih" header (32 x 32 pictures, 32 bits,
frames are icon files, a rate of 4 jiffies of 1/60 s), a "seq " list that
plays the frames up and down again, and a "fram" list of cursor files, each
one 32-bit picture with its AND mask and the hot spot at the dot's centre
(the stroke's middle).

Run from the repository root: scripts/make-laser-pointers.py
(--check compares the files with what the script draws).
"""
import os
import struct
import sys

from picturekit import coverage, disc, line, over, write_or_check

SIZE = 32
SAMPLES = 4
FRAMES = 6
RATE = 4  # jiffies of 1/60 s per step
OUT = os.path.join("data", "Icons", "en", "Common")
RED = (0.93, 0.05, 0.05, 1.0)
CORE = (1.0, 0.85, 0.85, 1.0)


def glow_layers(kind, phase):
    """The shapes of one frame, outermost first: glow rings that grow and
    fade with the phase (0..1), the red body and its light core."""
    layers = []
    if kind == "spot":
        centre = SIZE / 2
        for step in range(3, 0, -1):
            r = 4.0 + step * (1.6 + 1.8 * phase)
            layers.append((disc(centre, centre, r), (0.95, 0.1, 0.1, 0.12 + 0.05 * (3 - step))))
        layers.append((disc(centre, centre, 4.2), RED))
        layers.append((disc(centre - 1.0, centre - 1.0, 1.6), CORE))
    else:
        y = SIZE / 2 + 4
        for step in range(3, 0, -1):
            w = 3.0 + step * (1.4 + 1.6 * phase)
            layers.append((line(5, y, SIZE - 5, y, w), (0.95, 0.1, 0.1, 0.12 + 0.05 * (3 - step))))
        layers.append((line(5, y, SIZE - 5, y, 3.0), RED))
        layers.append((line(7, y - 0.5, SIZE - 7, y - 0.5, 0.9), CORE))
    return layers


def frame_pixels(kind, phase):
    rows = []
    layers = glow_layers(kind, phase)
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            pixel = (0.0, 0.0, 0.0, 0.0)
            for shape, colour in layers:
                cover = coverage(shape, px, py, SAMPLES)
                if cover > 0:
                    pixel = over(pixel, colour, cover)
            row.append(pixel)
        rows.append(row)
    return rows


def cursor_file(rows, hot):
    """A cursor file of one 32-bit picture (rows top-down) and its mask."""
    pixels = bytearray()
    for row in reversed(rows):  # bottom-up
        for r, g, b, a in row:
            pixels += bytes((round(b * 255), round(g * 255), round(r * 255), round(a * 255)))
    mask = bytearray()
    stride = ((SIZE + 31) // 32) * 4
    for row in reversed(rows):
        bits = bytearray(stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    dib = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    dib += pixels + mask
    header = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, hot[0], hot[1], len(dib), 6 + 16)
    return header + entry + dib


def chunk(kind, data):
    out = kind + struct.pack("<I", len(data)) + data
    return out + (b"\0" if len(data) & 1 else b"")


def ani(kind, hot):
    frames = [cursor_file(frame_pixels(kind, i / (FRAMES - 1)), hot) for i in range(FRAMES)]
    sequence = list(range(FRAMES)) + list(range(FRAMES - 2, 0, -1))
    anih = struct.pack("<9I", 36, FRAMES, len(sequence), 0, 0, 0, 0, RATE, 3)
    body = b"ACON" + chunk(b"anih", anih)
    body += chunk(b"seq ", struct.pack("<%dI" % len(sequence), *sequence))
    body += chunk(b"LIST", b"fram" + b"".join(chunk(b"icon", f) for f in frames))
    return b"RIFF" + struct.pack("<I", len(body)) + body


FILES = {
    "spotlaser.ani": ("spot", (SIZE // 2, SIZE // 2)),
    "underlinelaser.ani": ("underline", (SIZE // 2, SIZE // 2 + 4)),
}


def main():
    check = "--check" in sys.argv[1:]
    stale = []
    for name, (kind, hot) in FILES.items():
        write_or_check(os.path.join(OUT, name), ani(kind, hot), check, stale)
    if stale:
        print("out of date (run scripts/make-laser-pointers.py): " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
