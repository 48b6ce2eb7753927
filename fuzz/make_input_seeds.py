#!/usr/bin/env python3
"""Writes the seed inputs of fuzz/corpus/keys/ and fuzz/corpus/driverfile/ (the readers
of outside bytes), and the keys fuzzer's dictionary. Like make_seeds.py, it never
removes a file.
  fuzz/make_input_seeds.py [path/to/pcvga.drv]   (a built driver file; default build/bin)"""
import os
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

ESC = b"\x1b"
DA = ESC + b"[?64;1;2;6;9;15;16;17;18;21;22;28c"

# Terminal bytes, as harness.h reads them: a header byte (bit 7: an answer owed; bits
# 0-2: how many cuts), the cut lengths, then the stream.
KEYS = {
    "keys": (0, [], b"a\x1b[A\x1bOQ\x1b[15~\x1b[1;5C\x1b[[A\x7f\r\x1bx\x1b"),
    "answer_whole": (0, [], b"ab" + ESC + b"[?62;4cd"),
    "answer_cut": (0x82, [3, 5], ESC + b"[?62;4cq"),
    "answer_long_cut_at_20": (0x81, [20], DA + b"q"),
    "strings": (0x03, [4, 9, 6], ESC + b"P>|term(380)" + ESC + b"\\k" + ESC
                + b"]11;rgb:0/0/0\a" + ESC + b"_Gi=1;OK" + ESC + b"\\" + ESC
                + b"^pm" + ESC + b"\\" + ESC + b"Xsos" + ESC + b"\\z"),
    "strings_cut_short": (0x02, [3, 3], ESC + b"Pab\x18x" + ESC + b"]1" + ESC + b"[A"),
    "runaway": (0x01, [19], ESC + b"[" + b"1;" * 20 + b"~" + ESC + b"[24~"),
    "broken": (0, [], ESC + b"[12\x01" + ESC + b"[" + b"5" * 30 + b"\x02w"),
}

DICT = [ESC, ESC + b"[", ESC + b"O", ESC + b"[?", ESC + b"P", ESC + b"]", ESC + b"_",
        ESC + b"^", ESC + b"X", ESC + b"\\", b"\a", b"\x18", b"\x1a", b"~", b";", b"c"]


def write(path, data):
    if os.path.exists(path):
        return
    with open(path, "wb") as f:
        f.write(data)


def main():
    keys = os.path.join(HERE, "corpus", "keys")
    os.makedirs(keys, exist_ok=True)
    for name, (head, cuts, stream) in KEYS.items():
        assert len(cuts) == head & 7
        write(os.path.join(keys, "seed_" + name), bytes([head, *cuts]) + stream)
    with open(os.path.join(HERE, "keys.dict"), "w") as f:
        f.write("# Pieces of what terminals send (fuzz/make_input_seeds.py writes this).\n")
        for d in DICT:
            f.write('"' + "".join("\\x%02x" % b for b in d) + '"\n')

    drv = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "bin", "pcvga.drv")
    with open(drv, "rb") as f:
        image = f.read()
    out = os.path.join(HERE, "corpus", "driverfile")
    os.makedirs(out, exist_ok=True)
    write(os.path.join(out, "seed_image"), image)
    write(os.path.join(out, "seed_bad_checksum"), image[:-1] + bytes([image[-1] ^ 1]))
    body = bytearray(image[:-4])
    body[8] = 2  # another version, with a checksum that fits
    write(os.path.join(out, "seed_other_version"),
          bytes(body) + zlib.crc32(bytes(body)).to_bytes(4, "little"))
    write(os.path.join(out, "seed_short"), image[:100])
    with open(os.path.join(ROOT, "bgi", "font8x8.txt"), "rb") as f:
        text = f.read()
    write(os.path.join(out, "seed_text"), text)
    write(os.path.join(out, "seed_text_cut"), text[:700])


if __name__ == "__main__":
    main()
