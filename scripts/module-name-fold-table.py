#!/usr/bin/env python3
"""Prints the case-folding table of src/process/ModuleNameFold.cpp.

Windows compares file names by upper-casing each UTF-16 unit (the simple
upper-case mapping of the Basic Multilingual Plane). Each character of the
plane folds to one representative of its class under that mapping: the lower
case of its upper case where that maps back (a -> a, A -> a, ς -> σ, ſ -> s),
else its upper case (the Kelvin sign stays itself, as Windows keeps it apart
from K). Runs of characters with the same offset, next to each other or every
other one (Latin Extended-A pairs), become one range.

    scripts/module-name-fold-table.py > /tmp/table.txt
"""
import sys
import unicodedata


def simple(mapped, c):
    return mapped if len(mapped) == 1 else c


def fold(cp):
    c = chr(cp)
    upper = simple(c.upper(), c)
    lower = simple(upper.lower(), upper)
    return ord(lower if simple(lower.upper(), lower) == upper else upper)


ranges = []  # [first, last, delta, step]
for cp in range(0x80, 0x10000):
    if 0xD800 <= cp < 0xE000:
        continue
    delta = fold(cp) - cp
    if delta == 0:
        continue
    if ranges:
        first, last, d, step = ranges[-1]
        gap = cp - last
        if d == delta and ((step == 0 and gap in (1, 2)) or gap == step):
            ranges[-1] = [first, cp, d, gap]
            continue
    ranges.append([cp, cp, delta, 0])

print(f"// Unicode {unicodedata.unidata_version}: {len(ranges)} ranges.")
for first, last, delta, step in ranges:
    step = max(step, 1)
    count = (last - first) // step + 1
    assert count < 256
    # The offset modulo 2^16: code points and their folds both lie in the plane.
    print(f"    {{0x{first:04X}, 0x{delta & 0xFFFF:04X}, {count}, {step}}},")
