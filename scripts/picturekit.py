"""Small shapes drawn with anti-aliasing, for the scripts that draw the
program's own pictures (scripts/make-toolbar-icons.py,
scripts/make-stamp-pictures.py): a shape is a test of a point and a
bounding box; coverage() samples it over a pixel and over() composites a
colour with that coverage onto a straight-alpha pixel. Colours are
(red, green, blue, alpha) in 0..1.
"""
import math
import struct
import zlib

class Shape:
    def __init__(self, inside, box):
        self.inside = inside
        self.box = box  # x0, y0, x1, y1

    def __or__(self, other):
        a, b = self.inside, other.inside
        return Shape(lambda x, y: a(x, y) or b(x, y),
                     (min(self.box[0], other.box[0]), min(self.box[1], other.box[1]),
                      max(self.box[2], other.box[2]), max(self.box[3], other.box[3])))

    def __sub__(self, other):
        a, b = self.inside, other.inside
        return Shape(lambda x, y: a(x, y) and not b(x, y), self.box)


def polygon(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    edges = list(zip(points, points[1:] + points[:1]))

    def inside(x, y):
        winding = 0
        for (x0, y0), (x1, y1) in edges:
            if y0 <= y < y1 or y1 <= y < y0:
                cross = (x1 - x0) * (y - y0) - (x - x0) * (y1 - y0)
                if y1 > y0 and cross > 0:
                    winding += 1
                elif y1 < y0 and cross < 0:
                    winding -= 1
        return winding != 0

    return Shape(inside, (min(xs), min(ys), max(xs), max(ys)))


def disc(cx, cy, r):
    return Shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, (cx - r, cy - r, cx + r, cy + r))


def ring(cx, cy, r, width):
    return disc(cx, cy, r + width / 2) - disc(cx, cy, r - width / 2)


def line(x0, y0, x1, y1, width):
    """A stroke with round ends."""
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy or 1e-9
    half2 = (width / 2) ** 2

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        px, py = x0 + t * dx - x, y0 + t * dy - y
        return px * px + py * py <= half2

    h = width / 2
    return Shape(inside, (min(x0, x1) - h, min(y0, y1) - h, max(x0, x1) + h, max(y0, y1) + h))


def polyline(points, width):
    shape = line(*points[0], *points[1], width)
    for a, b in zip(points[1:], points[2:]):
        shape = shape | line(*a, *b, width)
    return shape


def rounded(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r

    return Shape(inside, (x0, y0, x1, y1))


def star(cx, cy, outer, inner):
    points = []
    for i in range(10):
        r = outer if i % 2 == 0 else inner
        a = -math.pi / 2 + i * math.pi / 5
        points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return polygon(points)



def render(layers, width, height, samples):
    """The rows of a picture: lists of (r, g, b, a) floats, each layer a
    (shape, colour) pair drawn in order over transparent pixels."""
    pixels = [[(0.0, 0.0, 0.0, 0.0)] * width for _ in range(height)]
    for y in range(height):
        row = pixels[y]
        for x in range(width):
            for shape, colour in layers:
                c = coverage(shape, x, y, samples)
                if c > 0:
                    row[x] = over(row[x], colour, c)
    return pixels


def png(rows):
    """An 8-bit RGBA PNG of the rows."""
    height, width = len(rows), len(rows[0])
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((round(r * 255), round(g * 255), round(b * 255), round(a * 255)))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


def write_or_check(path, data, check, stale):
    """Writes the file, or with check notes it in stale when it differs."""
    import os
    if check:
        try:
            with open(path, "rb") as f:
                same = f.read() == data
        except OSError:
            same = False
        if not same:
            stale.append(path)
    else:
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)

def coverage(shape, px, py, samples):
    x0, y0, x1, y1 = shape.box
    if px + 1 < x0 or px > x1 or py + 1 < y0 or py > y1:
        return 0.0
    hits = 0
    for sy in range(samples):
        y = py + (sy + 0.5) / samples
        for sx in range(samples):
            if shape.inside(px + (sx + 0.5) / samples, y):
                hits += 1
    return hits / (samples * samples)


def over(dst, colour, cover):
    """Source-over compositing of a colour with coverage onto a straight
    (not premultiplied) pixel."""
    a = colour[3] * cover
    if a <= 0:
        return dst
    out_a = a + dst[3] * (1 - a)
    rgb = tuple((colour[i] * a + dst[i] * dst[3] * (1 - a)) / out_a for i in range(3))
    return rgb + (out_a,)


def bmp32(rows):
    """A 32-bit BMP with a BITMAPV4HEADER whose masks name the alpha byte."""
    height, width = len(rows), len(rows[0])
    data = bytearray()
    for row in reversed(rows):  # bottom-up
        for r, g, b, a in row:
            data += bytes((round(b * 255), round(g * 255), round(r * 255), round(a * 255)))
    header = struct.pack("<IiiHHIIiiII", 108, width, height, 1, 32, 3, len(data), 2835, 2835, 0, 0)
    header += struct.pack("<IIII", 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    header += b"BGRs" + bytes(36) + struct.pack("<III", 0, 0, 0)
    offset = 14 + len(header)
    return b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset) + header + bytes(data)
