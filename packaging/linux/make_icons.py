#!/usr/bin/env python3
"""Renders the program's emblem (host/windows/resources/make_icon.py) at the hicolor sizes of the
Linux package, each pixel averaged from the emblem's own drawing. Standard library only.

Run from anywhere: writes icons/hicolor/NxN/apps/ir.nestara.Nestara.png next to this script."""

import math
import struct
import sys
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parents[1] / "host" / "windows" / "resources"))
import make_icon  # noqa: E402

SIZES = (16, 24, 32, 48, 64, 128, 256)
APP_ID = "ir.nestara.Nestara"


def png(size):
    polygon = make_icon.star_polygon()
    scale = make_icon.SIZE / size
    rows = bytearray()
    for y in range(size):
        rows.append(0)
        for x in range(size):
            if size == make_icon.SIZE:
                rows.extend(make_icon.pixel(polygon, x, y))
                continue
            # Straight colours weighted by coverage over the source pixels this one covers.
            steps = max(1, math.ceil(scale))
            r = g = b = a = 0.0
            for j in range(steps):
                for i in range(steps):
                    sx = int(x * scale + (i + 0.5) * scale / steps)
                    sy = int(y * scale + (j + 0.5) * scale / steps)
                    pr, pg, pb, pa = make_icon.pixel(polygon, sx, sy)
                    r, g, b, a = r + pr * pa, g + pg * pa, b + pb * pa, a + pa
            n = steps * steps
            rows.extend((0, 0, 0, 0) if a == 0 else (round(r / a), round(g / a), round(b / a), round(a / n)))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9))
            + chunk(b"IEND", b""))


def main():
    for size in SIZES:
        target = HERE / "icons" / "hicolor" / f"{size}x{size}" / "apps" / f"{APP_ID}.png"
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_bytes(png(size))


if __name__ == "__main__":
    main()
