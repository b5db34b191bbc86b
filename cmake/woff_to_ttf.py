#!/usr/bin/env python3
"""Unpacks a WOFF 1.0 font into the plain TrueType/OpenType file it wraps.

FreeType can read WOFF, but it inflates every table each time a font is registered; the
application registers its icon fonts at every start, so they are unpacked once at build time.
Usage: woff_to_ttf.py IN.woff OUT.ttf
"""
import struct
import sys
import zlib


def unpack(woff: bytes) -> bytes:
    signature, flavor, _length, num_tables = struct.unpack_from(">4sIIH", woff, 0)
    if signature != b"wOFF":
        raise ValueError("not a WOFF 1.0 file")
    tables = []
    for i in range(num_tables):
        tag, offset, comp_length, orig_length, checksum = struct.unpack_from(">4sIIII", woff, 44 + 20 * i)
        data = woff[offset:offset + comp_length]
        if comp_length < orig_length:
            data = zlib.decompress(data)
        if len(data) != orig_length:
            raise ValueError(f"table {tag!r} has {len(data)} bytes, expected {orig_length}")
        tables.append((tag, checksum, data))

    tables.sort(key=lambda t: t[0])
    entry_selector = max(num_tables.bit_length() - 1, 0)
    search_range = 16 << entry_selector
    header = struct.pack(">IHHHH", flavor, num_tables, search_range, entry_selector, num_tables * 16 - search_range)
    offset = len(header) + 16 * num_tables
    records, bodies = b"", b""
    for tag, checksum, data in tables:
        records += struct.pack(">4sIII", tag, checksum, offset, len(data))
        padded = data + b"\0" * (-len(data) % 4)
        bodies += padded
        offset += len(padded)
    return header + records + bodies


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    with open(sys.argv[1], "rb") as source:
        font = unpack(source.read())
    with open(sys.argv[2], "wb") as target:
        target.write(font)
    return 0


if __name__ == "__main__":
    sys.exit(main())
