#!/usr/bin/env python3
"""Draws the runtime's icons and writes them as 16-colour .ico files.

  128 app.ico    the application icon, 32x32 and 16x16: a crosshair over a green screen
  131 cross.ico  16x16 red cross: the entry's memory cannot be reached
  133 tick.ico   16x16 green tick: the entry's memory can be reached

Run from the repository root: tools/icons/make_icons.py
"""
import math
import struct
import sys
from pathlib import Path

# The standard 16-colour palette (index: (r, g, b)).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, DARKRED, DARKGREEN, GREY, RED, GREEN, YELLOW, WHITE = 0, 1, 2, 8, 9, 10, 11, 15
CLEAR = None


def image_4bpp(pixels):
    """One ICO image entry: BITMAPINFOHEADER, palette, 4-bit XOR bitmap, 1-bit AND mask."""
    size = len(pixels)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b''.join(struct.pack('BBBB', b, g, r, 0) for r, g, b in PALETTE)
    xor_rows, and_rows = [], []
    for row in reversed(pixels):  # bottom-up
        nibbles = [0 if p is CLEAR else p for p in row]
        data = bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, size, 2))
        xor_rows.append(data + b'\0' * (-len(data) % 4))
        bits = 0
        mask = bytearray()
        for i, p in enumerate(row):
            bits = (bits << 1) | (1 if p is CLEAR else 0)
            if i % 8 == 7:
                mask.append(bits)
                bits = 0
        and_rows.append(bytes(mask) + b'\0' * (-len(mask) % 4))
    return header + palette + b''.join(xor_rows) + b''.join(and_rows)


def ico(images):
    count = len(images)
    out = struct.pack('<HHH', 0, 1, count)
    offset = 6 + 16 * count
    blobs = []
    for pixels in images:
        blob = image_4bpp(pixels)
        size = len(pixels)
        out += struct.pack('<BBBBHHII', size % 256, size % 256, 16, 0, 1, 4, len(blob), offset)
        offset += len(blob)
        blobs.append(blob)
    return out + b''.join(blobs)


def canvas(size):
    return [[CLEAR] * size for _ in range(size)]


def app_icon(size):
    """A dark monitor with a green screen and a yellow crosshair."""
    px = canvas(size)
    s = size / 32.0
    for y in range(size):
        for x in range(size):
            fx, fy = x / s, y / s
            if 2 <= fx < 30 and 3 <= fy < 25:
                px[y][x] = BLACK if (fx < 4 or fx >= 28 or fy < 5 or fy >= 23) else DARKGREEN
            elif 12 <= fx < 20 and 25 <= fy < 28:
                px[y][x] = GREY
            elif 7 <= fx < 25 and 28 <= fy < 30:
                px[y][x] = BLACK
    cx, cy, r = 16 * s - 0.5, 14 * s - 0.5, 6.5 * s
    for y in range(size):
        for x in range(size):
            d = math.hypot(x - cx, y - cy)
            if abs(d - r) < 0.75 * max(s, 0.8) or (abs(x - cx) < 0.6 and d < r + 2 * s) or (abs(y - cy) < 0.6 and d < r + 2 * s):
                if px[y][x] is not CLEAR:
                    px[y][x] = YELLOW
    return px


def cross_icon():
    px = canvas(16)
    for i in range(3, 13):
        for d in (-1, 0, 1):
            for (x, y) in ((i + d, i), (15 - i + d, i)):
                if 0 <= x < 16:
                    px[y][x] = RED if d == 0 else (DARKRED if px[y][x] is CLEAR else px[y][x])
    return px


def tick_icon():
    px = canvas(16)
    points = [(2 + t * 0.1, 8 + t * 0.1) for t in range(40)] + [(6 + t * 0.1, 12 - t * 0.09) for t in range(80)]
    for fx, fy in points:
        for dx in (0, 1):
            for dy in (-1, 0, 1):
                x, y = int(fx) + dx, int(fy) + dy
                if 0 <= x < 16 and 0 <= y < 16:
                    px[y][x] = GREEN if dy == 0 else (DARKGREEN if px[y][x] is CLEAR else px[y][x])
    return px


def main():
    root = Path(sys.argv[1]) if len(sys.argv) > 1 else Path('src/app/res')
    root.mkdir(parents=True, exist_ok=True)
    (root / 'app.ico').write_bytes(ico([app_icon(32), app_icon(16)]))
    (root / 'cross.ico').write_bytes(ico([cross_icon()]))
    (root / 'tick.ico').write_bytes(ico([tick_icon()]))


if __name__ == '__main__':
    main()
