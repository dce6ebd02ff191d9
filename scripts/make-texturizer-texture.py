#!/usr/bin/env python3
"""Draws data/TexturizerDefault.png, the canvas texture of the texturizer
picture effect: a 128 x 128 grey weave around mid-grey with a little
deterministic grain, so that it tiles without seams.

Run from the repository root: scripts/make-texturizer-texture.py
"""
import math
import os
import struct
import zlib

SIZE = 128
PERIOD = 8  # pixels per thread crossing; divides SIZE so the tile is seamless


def grain(x, y):
    # A small integer hash of the position: the same picture on every run.
    h = (x * 374761393 + y * 668265263) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFF) / 255.0 - 0.5


def pixel(x, y):
    u = 2.0 * math.pi * x / PERIOD
    v = 2.0 * math.pi * y / PERIOD
    # Warp and weft threads rising and falling over each other.
    weave = math.sin(u) * math.cos(v / 2.0) + math.sin(v) * math.cos(u / 2.0)
    value = 128.0 + 18.0 * weave + 14.0 * grain(x, y)
    return max(0, min(255, int(round(value))))


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)  # 8-bit greyscale
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def main():
    rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    with open(os.path.join(root, "data", "TexturizerDefault.png"), "wb") as f:
        f.write(png(SIZE, SIZE, rows))


if __name__ == "__main__":
    main()
