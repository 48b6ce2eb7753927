#!/usr/bin/env python3
"""Writes the seed inputs of fuzz/corpus/. Findings are added beside them by hand
(tools/fuzz.sh copies new crashes there); this script never removes a file."""
import math
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# Opcodes, as in fuzz/harness.h.
(START, STOP, SHOW, CLEAR, SETCOLOR, SETFILL, GETMAX, PUTPIXEL, LINE, RECTANGLE,
 CIRCLE, ELLIPSE, TRIANGLE, OUTTEXT) = range(14)
ARITY = {PUTPIXEL: 2, LINE: 4, RECTANGLE: 4, CIRCLE: 3, ELLIPSE: 4, TRIANGLE: 6}


def call(op, *args):
    if op in ARITY:
        assert len(args) == ARITY[op]
        return bytes([op]) + b"".join(struct.pack("<d", float(a)) for a in args)
    if op == SETCOLOR:
        return bytes([op, *args])
    if op == SETFILL:
        return bytes([op, 1 if args[0] else 0])
    if op == OUTTEXT:
        x, y, text = args
        return bytes([op]) + struct.pack("<hhH", x, y, len(text)) + text
    return bytes([op])


def shapes(*vals):
    """Every drawing call with its arguments taken round-robin from vals, both fills."""
    out = b""
    i = 0
    for fill in (False, True):
        out += call(SETFILL, fill)
        for op, n in ARITY.items():
            args = [vals[(i + k) % len(vals)] for k in range(n)]
            i += 1
            out += call(op, *args)
    return out


def library_seeds():
    inf, nan = math.inf, math.nan
    denorm = 5e-324
    yield "basic", (call(SETCOLOR, 5, 0, 0) + call(PUTPIXEL, 10, 10) + call(LINE, 1, 1, 100, 50)
                    + call(RECTANGLE, 10, 10, 50, 20) + call(SETFILL, True)
                    + call(RECTANGLE, 20, 20, 60, 40) + call(CIRCLE, 160, 100, 30)
                    + call(ELLIPSE, 160, 100, 40, 20) + call(TRIANGLE, 10, 10, 30, 20, 0, 40)
                    + call(SETFILL, False) + call(CIRCLE, 100, 100, 10)
                    + call(ELLIPSE, 200, 100, 8, 4) + call(TRIANGLE, 10, 15, 20, 15, 15, 10)
                    + call(OUTTEXT, 10, 20, b"AB") + call(SHOW) + call(CLEAR) + call(GETMAX))
    yield "halves", (call(PUTPIXEL, 0.5, 100) + call(PUTPIXEL, 0.3, 100)
                     + call(PUTPIXEL, 319.5, 10) + call(PUTPIXEL, 319.4, 10)
                     + call(PUTPIXEL, 10, 199.5) + call(RECTANGLE, 2.5, 0.4, 3.5, 3)
                     + call(CIRCLE, 100.5, 50.5, 2.5) + call(ELLIPSE, 50, 50, 2, 2.5)
                     + call(SETFILL, True) + call(RECTANGLE, 0, 10.5, 20, 10.5)
                     + call(CIRCLE, 100.5, 50.5, 3.5) + call(ELLIPSE, 60.5, 60.5, 2.5, 1.5)
                     + call(TRIANGLE, 10, 10.2, 30, 10.4, 0, 20)
                     + call(TRIANGLE, 10, 10, 20, 10, 15, 10.3))
    yield "special_values", shapes(nan, 10, inf, -inf, -0.0, denorm, -denorm, 1e300, -1e300,
                                   100, nan, 50)
    yield "int16_edges", shapes(32767, -32768, 32767.5, -32768.5, 65535, 1e5, -1e5, 160, 100)
    yield "screen_edges", shapes(0, 319, 199, 320, 200, -1, 0.4, 319.6, 199.6, 1)
    yield "huge_radii", (call(SETFILL, True) + call(CIRCLE, 160, 100, 199)
                         + call(CIRCLE, 160, 100, -50) + call(ELLIPSE, 160, 100, 99, 99)
                         + call(ELLIPSE, 160, 100, 1000, 1000) + call(ELLIPSE, 160, 100, 0, 50)
                         + call(ELLIPSE, 160, 100, 10, -3) + call(SETFILL, False)
                         + call(CIRCLE, 160, 100, 5000) + call(ELLIPSE, 160, 100, 1000, 3))
    yield "lifecycle", (call(STOP) + shapes(10, 20, 30) + call(SHOW) + call(CLEAR)
                        + call(OUTTEXT, 10, 10, b"x") + call(GETMAX) + call(START)
                        + call(START) + call(GETMAX) + shapes(40, 50, 60) + call(STOP) + call(STOP))
    yield "text", (call(SETCOLOR, 255, 255, 255) + call(OUTTEXT, 0, 0, bytes(range(256)))
                   + call(OUTTEXT, -4, -4, b"edge") + call(OUTTEXT, 316, 196, b"corner")
                   + call(OUTTEXT, 32760, 32760, b"wrap") + call(OUTTEXT, -32768, 100, b"left")
                   + call(OUTTEXT, 5, 50, b"") + call(OUTTEXT, 0, 100, b"long " * 120)
                   + call(SETCOLOR, 6, 0, 0) + call(OUTTEXT, 100, 100, b"\0\x01\xff"))


def font_seeds():
    yield "empty", b""
    yield "one_byte", b"\x01"
    yield "hundred_bytes", bytes((i * 7 + 3) & 0xFF for i in range(100))
    # A font of 0 and 1 words, as a capture writes it: a box in every cell.
    font = bytearray()
    for c in range(256):
        for x in range(8):
            for y in range(8):
                ink = x in (0, 7) or y in (0, 7) or (x * 8 + y) % 256 == c % 64
                font += struct.pack("<H", 1 if ink else 0)
    yield "full", bytes(font)
    yield "one_short", bytes(font[:-1])
    yield "long", bytes(font) + b"\x01\x00" * 3616  # 40000 bytes
    yield "odd_words", struct.pack("<8H", 1, 2, 256, 0x0101, 0xFFFF, 1, 0, 1) * 64


# Reals worth meeting as whole arguments: halves at the screen's edges, the ends of the
# 16-bit range, values that overflow it, and the IEEE specials. libFuzzer does not trace
# floating-point comparisons, so it would not find these on its own.
DICT_VALUES = [0.0, -0.0, 0.4, 0.5, 1.5, 2.5, 199.5, 200.0, 319.5, 320.0, -1.0, 32767.0,
               32767.5, 32768.0, -32768.0, -32768.5, 65535.0, 65536.0, 2.0 ** 31, 2.0 ** 53,
               1e300, -1e300, math.inf, -math.inf, math.nan, 5e-324, 2.2250738585072014e-308]


def write_dict(path):
    with open(path, "w") as f:
        f.write("# Whole 8-byte reals for the library fuzzer (written by make_seeds.py).\n")
        for v in DICT_VALUES:
            b = struct.pack("<d", v)
            f.write('"' + "".join("\\x%02x" % c for c in b) + '"\n')


def write(folder, seeds):
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds:
        with open(os.path.join(folder, "seed_" + name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    write(os.path.join(HERE, "corpus", "library"), library_seeds())
    write(os.path.join(HERE, "corpus", "fontfile"), font_seeds())
    write_dict(os.path.join(HERE, "library.dict"))
    sys.exit(0)
