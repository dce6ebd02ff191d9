#!/usr/bin/env python3
"""Draws the picture-bullet gallery: data/Clipart/ImageBullet/ with one
32 x 32 PNG picture per bullet (soft-edged shapes in a few colours on a
transparent ground) and imagebulletlist.ini, the list the text engine reads
("name=relative path", one entry a line, in gallery order).

Run from the repository root: scripts/make-bullet-gallery.py
"""
import math
import os
import struct
import zlib

SIZE = 32
SAMPLES = 4  # supersampling per axis for smooth edges


def inside_circle(x, y):
    return (x - 0.5) ** 2 + (y - 0.5) ** 2 <= 0.36 ** 2


def inside_square(x, y):
    return 0.18 <= x <= 0.82 and 0.18 <= y <= 0.82


def inside_diamond(x, y):
    return abs(x - 0.5) + abs(y - 0.5) <= 0.40


def inside_arrow(x, y):
    # A right-pointing triangle.
    return 0.2 <= x <= 0.85 and abs(y - 0.5) <= (0.85 - x) * 0.62


def inside_star(x, y):
    dx, dy = x - 0.5, y - 0.5
    r = math.hypot(dx, dy)
    a = math.atan2(dy, dx) + math.pi / 2
    # Five points: the radius swings between the inner and outer circle.
    edge = 0.18 + 0.22 * (0.5 + 0.5 * math.cos(5 * a)) ** 2
    return r <= edge


def inside_check(x, y):
    def near(ax, ay, bx, by, width):
        vx, vy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy)))
        return math.hypot(x - (ax + t * vx), y - (ay + t * vy)) <= width

    return near(0.18, 0.52, 0.42, 0.76, 0.08) or near(0.42, 0.76, 0.84, 0.24, 0.08)


BULLETS = [
    ("Blue dot", "dot_blue.png", inside_circle, (40, 90, 200)),
    ("Red dot", "dot_red.png", inside_circle, (200, 40, 40)),
    ("Green square", "square_green.png", inside_square, (40, 150, 70)),
    ("Orange diamond", "diamond_orange.png", inside_diamond, (230, 130, 20)),
    ("Grey arrow", "arrow_grey.png", inside_arrow, (90, 90, 90)),
    ("Gold star", "star_gold.png", inside_star, (220, 170, 20)),
    ("Green check", "check_green.png", inside_check, (30, 140, 60)),
]


def picture(inside, colour):
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            hits = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) / SIZE
                    y = (py + (sy + 0.5) / SAMPLES) / SIZE
                    hits += inside(x, y)
            alpha = round(255 * hits / (SAMPLES * SAMPLES))
            row.extend(colour + (alpha,))
        rows.append(row)
    return rows


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = os.path.join(root, "data", "Clipart", "ImageBullet")
    os.makedirs(os.path.join(folder, "pictures"), exist_ok=True)
    lines = []
    for name, file, inside, colour in BULLETS:
        with open(os.path.join(folder, "pictures", file), "wb") as f:
            f.write(png(SIZE, SIZE, picture(inside, colour)))
        lines.append("%s=pictures/%s" % (name, file))
    with open(os.path.join(folder, "imagebulletlist.ini"), "w", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
