#!/usr/bin/env python3
"""Writes sprites.png, the gallery's sprite sheet: four 32 x 32 sprites side by side (a sun, a
leaf, a drop and a gem), with soft translucent edges. Run it again to remake the file."""
import math
import struct
import sys
import zlib

SIZE = 32


def sun(x, y):
    d = math.hypot(x - 15.5, y - 15.5)
    angle = math.atan2(y - 15.5, x - 15.5)
    ray = 11 + 3.5 * max(0.0, math.cos(angle * 8))
    if d <= 9:
        return (255, 200 - int(d * 6), 40), 1.0
    return (255, 170, 30), max(0.0, min(1.0, ray - d + 0.5)) * 0.9


def leaf(x, y):
    u, v = (x - 15.5) / 14, (y - 15.5) / 8
    inside = u * u + v * v - 0.15 * math.sin(u * 6)
    vein = abs(y - 15.5 - 2 * math.sin(u * 3)) < 0.8
    colour = (120, 210, 90) if vein else (40, 150 + int(40 * u), 60)
    return colour, max(0.0, min(1.0, (1 - inside) * 8))


def drop(x, y):
    dy = y - 19
    d = math.hypot(x - 15.5, dy)
    tip = y < 19 and abs(x - 15.5) < (y - 3) * 0.5
    cover = 1.0 if tip else max(0.0, min(1.0, 10.5 - d))
    shade = int(255 * max(0.0, 1 - math.hypot(x - 12, y - 16) / 12))
    return (40 + shade // 3, 110 + shade // 3, 230), cover * 0.85


def gem(x, y):
    d = abs(x - 15.5) + abs(y - 15.5)
    facet = (x > 15.5) != (y > 15.5)
    colour = (210, 60, 160) if facet else (250, 120, 210)
    return colour, max(0.0, min(1.0, 14 - d))


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main(path):
    sprites = [sun, leaf, drop, gem]
    width, height = SIZE * len(sprites), SIZE
    rows = []
    for y in range(height):
        row = bytearray([0])
        for x in range(width):
            colour, alpha = sprites[x // SIZE](x % SIZE + 0.5, y + 0.5)
            row += bytes(colour) + bytes([int(round(max(0.0, min(1.0, alpha)) * 255))])
        rows.append(bytes(row))
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "sprites.png")
