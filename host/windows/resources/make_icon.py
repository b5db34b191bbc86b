#!/usr/bin/env python3
"""Draws the program's emblem (an eight-pointed star on a teal disc) as a 256 x 256 PNG with
alpha, and wraps that PNG into the .ico the Windows resources use. Standard library only.

Run from anywhere: writes app_icon.png and app_icon.ico next to this script."""

import math
import struct
import zlib
from pathlib import Path

SIZE = 256
SAMPLES = 4  # per axis, for anti-aliased edges
CENTRE = SIZE / 2
DISC_RADIUS = 120
RING_WIDTH = 7
STAR_OUTER, STAR_INNER, STAR_POINTS = 84, 38, 8

TOP = (0x1f, 0x9e, 0x89)     # teal
BOTTOM = (0x1b, 0x3a, 0x6b)  # deep blue
RING = (0xf2, 0xc1, 0x4e)    # warm gold
STAR = (0xff, 0xfb, 0xf0)


def star_polygon():
    points = []
    for i in range(STAR_POINTS * 2):
        radius = STAR_OUTER if i % 2 == 0 else STAR_INNER
        angle = math.pi * i / STAR_POINTS - math.pi / 2
        points.append((CENTRE + radius * math.cos(angle), CENTRE + radius * math.sin(angle)))
    return points


def inside(polygon, x, y):
    result = False
    j = len(polygon) - 1
    for i, (xi, yi) in enumerate(polygon):
        xj, yj = polygon[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            result = not result
        j = i
    return result


def pixel(polygon, px, py):
    """Premultiplied colour sums over the sub-samples of one pixel, then straight RGBA."""
    r = g = b = a = 0.0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            x = px + (sx + 0.5) / SAMPLES
            y = py + (sy + 0.5) / SAMPLES
            distance = math.hypot(x - CENTRE, y - CENTRE)
            if distance > DISC_RADIUS:
                continue
            if distance > DISC_RADIUS - RING_WIDTH:
                colour = RING
            elif distance <= STAR_OUTER and inside(polygon, x, y):
                colour = STAR
            else:
                t = y / SIZE
                colour = tuple(TOP[k] + (BOTTOM[k] - TOP[k]) * t for k in range(3))
            r, g, b, a = r + colour[0], g + colour[1], b + colour[2], a + 1
    total = SAMPLES * SAMPLES
    if a == 0:
        return (0, 0, 0, 0)
    return (round(r / a), round(g / a), round(b / a), round(255 * a / total))


def png_bytes():
    polygon = star_polygon()
    rows = bytearray()
    for py in range(SIZE):
        rows.append(0)  # no filter
        for px in range(SIZE):
            rows.extend(pixel(polygon, px, py))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9))
            + chunk(b"IEND", b""))


def ico_bytes(png):
    # One 256 x 256 entry (stored as 0 x 0), 32 bits per pixel, PNG-compressed.
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", 0, 0, 0, 0, 1, 32, len(png), 6 + 16)
    return directory + entry + png


def main():
    here = Path(__file__).resolve().parent
    png = png_bytes()
    (here / "app_icon.png").write_bytes(png)
    (here / "app_icon.ico").write_bytes(ico_bytes(png))


if __name__ == "__main__":
    main()
