#!/usr/bin/env python3
"""Draws the planner's icon, packaging/windows/voldrin.ico: a dark blue
square with a white letter K and a gold bar below it (the planner's
screens' rule line), at 16, 32 and 48 pixels, as 32-bit images. Run it
again after a change here; the icon file is checked in."""
import os
import struct

BLUE = (0x1F, 0x3A, 0x70, 0xFF)
WHITE = (0xFF, 0xFF, 0xFF, 0xFF)
GOLD = (0xE8, 0xB9, 0x2E, 0xFF)
CLEAR = (0, 0, 0, 0)


def pixel(x, y, n):
    """The colour at (x, y) of an n by n image, (0, 0) the top left."""
    u, v = (x + 0.5) / n, (y + 0.5) / n
    margin = 1.0 / 16
    if not (margin <= u < 1 - margin and margin <= v < 1 - margin):
        return CLEAR
    if 0.76 <= v < 0.84 and 0.2 <= u < 0.8:
        return GOLD
    stroke = 0.11
    # The K: a stem and two arms meeting it at the middle.
    if 0.2 <= v < 0.68:
        if 0.26 <= u < 0.26 + stroke:
            return WHITE
        t = (v - 0.2) / 0.48  # 0 at the top, 1 at the bottom
        arm = 0.37 + abs(t - 0.5) * 2 * 0.36
        if arm - stroke * 0.7 <= u < arm + stroke * 0.7:
            return WHITE
    return BLUE


def image(n):
    """One icon image: a BITMAPINFOHEADER, the pixels bottom up as BGRA,
    and the AND mask (all clear: the alpha channel says it)."""
    header = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = []
    for y in reversed(range(n)):
        row = b""
        for x in range(n):
            r, g, b, a = pixel(x, y, n)
            row += bytes((b, g, r, a))
        rows.append(row)
    mask_row = ((n + 31) // 32) * 4
    return header + b"".join(rows) + bytes(mask_row * n)


def main():
    sizes = (16, 32, 48)
    images = [image(n) for n in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for n, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", n, n, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(images)
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "voldrin.ico")
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
