#!/usr/bin/env python3
"""Writes the row icons (src/app/res/cross.ico and tick.ico) with a frame for
each common display scale: the 16 x 16 frame as it is, then the same shape
drawn at 20, 24, 32, 40 and 48 pixels (125 % to 300 %), 16 colours with a
mask like the original, so that a scaled display gets a sharp icon instead of
a stretched one.
    scripts/make-row-icons.py
"""
import pathlib
import struct

RES = pathlib.Path(__file__).resolve().parent.parent / "src" / "app" / "res"
SIZES = (20, 24, 32, 40, 48)
TRANSPARENT, DARK_RED, DARK_GREEN, RED, GREEN = None, 1, 2, 9, 10


# The shapes in the coordinates of the 16 x 16 frame (u right, v down); each
# gives the palette index of the point or None. At 16 pixels they draw the
# original frame pixel for pixel.
def cross(u, v):
    if not 3 < v < 13:
        return TRANSPARENT
    d = min(abs(u - v), abs(u + v - 16))
    return RED if d < 0.5 else DARK_RED if d < 1.5 else TRANSPARENT


def tick(u, v):
    long_stroke, short_stroke = u + v - 19, u - v + 5.5
    if u < 15 and abs(long_stroke) < 1.5 and short_stroke > -1 and v > 4:
        return GREEN
    # The short stroke ends inside the long one's outline: the tick's point.
    if u > 2 and abs(short_stroke) < 1 and 8 < v < 13 and long_stroke < 2.5:
        return GREEN
    if u < 15 and abs(long_stroke) < 2.5 and short_stroke > -2 and v > 3:
        return DARK_GREEN
    if u > 2 and abs(short_stroke) < 2 and 7 < v < 14 and long_stroke < 2.5:
        return DARK_GREEN
    return TRANSPARENT


def pixels(shape, size):
    scale = size / 16
    return [[shape((x + 0.5) / scale, (y + 0.5) / scale) for x in range(size)] for y in range(size)]


def row_bytes(bits):
    return (bits + 31) // 32 * 4


def frame(rows, palette):
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 4, 0, 0, 0, 0, 16, 0)
    colour = bytearray()
    mask = bytearray()
    for row in reversed(rows):  # bottom-up
        packed = bytearray(row_bytes(4 * size))
        bits = bytearray(row_bytes(size))
        for x, index in enumerate(row):
            if index is None:
                bits[x // 8] |= 0x80 >> (x % 8)
                index = 0
            packed[x // 2] |= index << (4 if x % 2 == 0 else 0)
        colour += packed
        mask += bits
    return header + palette + colour + mask


def first_frame(data):
    """The original 16 x 16 frame: its directory entry fields and its bytes."""
    count = struct.unpack_from("<H", data, 4)[0]
    assert count >= 1
    width, height, colours, _, planes, bit_count, size, offset = struct.unpack_from("<BBBBHHII", data, 6)
    assert (width, height) == (16, 16)
    return (colours, planes, bit_count), data[offset:offset + size]


def write_icon(path, shape):
    original = path.read_bytes()
    (colours, planes, bit_count), original_frame = first_frame(original)
    palette = original_frame[40:40 + 64]
    assert pixels(shape, 16) == decode(original_frame), f"{path.name}: the shape no longer draws the 16 x 16 frame"
    frames = [(16, colours, planes, bit_count, original_frame)]
    frames += [(size, 16, 1, 4, frame(pixels(shape, size), palette)) for size in SIZES]
    out = bytearray(struct.pack("<HHH", 0, 1, len(frames)))
    offset = 6 + 16 * len(frames)
    for size, c, p, b, data in frames:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, c, 0, p, b, len(data), offset)
        offset += len(data)
    for *_, data in frames:
        out += data
    path.write_bytes(out)


def decode(frame_bytes):
    size = 16
    colour = frame_bytes[40 + 64:40 + 64 + row_bytes(4 * size) * size]
    mask = frame_bytes[40 + 64 + len(colour):]
    rows = []
    for y in range(size):
        src = size - 1 - y
        row = []
        for x in range(size):
            if mask[src * row_bytes(size) + x // 8] & (0x80 >> (x % 8)):
                row.append(None)
            else:
                byte = colour[src * row_bytes(4 * size) + x // 2]
                row.append(byte >> 4 if x % 2 == 0 else byte & 15)
        rows.append(row)
    return rows


if __name__ == "__main__":
    write_icon(RES / "cross.ico", cross)
    write_icon(RES / "tick.ico", tick)
    for name in ("cross.ico", "tick.ico"):
        print(name, (RES / name).stat().st_size, "bytes")
