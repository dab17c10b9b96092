#!/usr/bin/env python3
"""Draws the program's icons and writes them as .ico files (32-bit with alpha).

The drawings are made of simple shapes, rendered with 4x4 supersampling so that edges are
smooth at 16, 32 and 48 pixels. Run it from the repository root; the results are committed.
"""
import struct
import sys
from pathlib import Path

SS = 4  # supersampling per axis


def rounded_rect(x, y, x0, y0, x1, y1, r):
    if x < x0 or x > x1 or y < y0 or y > y1:
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def launcher(x, y):
    """The product mark on a 0..1 square: a blue tile holding a cascading menu, white rows with
    an orange arrow pointing to a smaller menu that opens beside it."""
    if not rounded_rect(x, y, 0.03, 0.03, 0.97, 0.97, 0.18):
        return None
    # tile with a vertical gradient
    t = y
    tile = (int(40 + 20 * (1 - t)), int(110 + 40 * (1 - t)), int(200 + 30 * (1 - t)))
    if 0.03 + 0.05 >= x or y <= 0.03 + 0.05:
        pass
    # the main menu: white panel
    if rounded_rect(x, y, 0.14, 0.16, 0.62, 0.86, 0.05):
        for top in (0.24, 0.44, 0.64):
            if top <= y <= top + 0.1 and 0.21 <= x <= 0.55:
                return (60, 70, 90)
        if 0.43 <= y <= 0.56 and 0.16 <= x <= 0.60:
            return (255, 200, 80)  # the highlighted row
        return (250, 250, 252)
    # the submenu that cascades out of the highlighted row
    if rounded_rect(x, y, 0.58, 0.40, 0.88, 0.80, 0.04):
        for top in (0.47, 0.62):
            if top <= y <= top + 0.08 and 0.64 <= x <= 0.82:
                return (60, 70, 90)
        return (235, 240, 250)
    return tile


def render(draw, size):
    pixels = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(SS):
                for sx in range(SS):
                    c = draw((px + (sx + 0.5) / SS) / size, (py + (sy + 0.5) / SS) / size)
                    if c is not None:
                        acc[0] += c[0]; acc[1] += c[1]; acc[2] += c[2]; acc[3] += 1
            n = acc[3]
            if n:
                row.append((acc[0] // n, acc[1] // n, acc[2] // n, 255 * n // (SS * SS)))
            else:
                row.append((0, 0, 0, 0))
        pixels.append(row)
    return pixels


def dib(pixels):
    size = len(pixels)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = b"".join(bytes((b, g, r, a)) for row in reversed(pixels) for (r, g, b, a) in row)
    stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(pixels):
        bits = bytearray(stride)
        for i, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[i // 8] |= 0x80 >> (i % 8)
        mask += bits
    return header + xor + bytes(mask)


def write_ico(path, draw, sizes):
    images = [dib(render(draw, s)) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for s, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    Path(path).write_bytes(out + b"".join(images))


if __name__ == "__main__":
    root = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(".")
    write_ico(root / "res" / "TovrinKits.ico", launcher, [16, 32, 48])
