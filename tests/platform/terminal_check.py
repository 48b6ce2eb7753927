#!/usr/bin/python3
"""terminal_check - what a terminal showed, and the bytes it was sent, read back.

  terminal_check.py bars SHOT.png     the probe's four bars, red, green, blue and yellow,
                                      as a 4:3 picture of those colours alone (exact,
                                      no blended shades), on black
  terminal_check.py scene SHOT.png    a picture, not a black screen: at least 5 % of the
                                      window is neither black nor its commonest colour
  terminal_check.py frame RAW.png      a screenshot of the probe's bars: 320x200, each pixel
                                      the bar's colour (red, green, blue, yellow by x/80)
  terminal_check.py palette LOG R,G,B...
                                      the last sixel picture in the bytes LOG defines as
                                      its palette exactly these colours (in percent)
Exits 1 with a message on the first mismatch.
"""
import re
import sys
from PIL import Image


def fail(msg):
    print("terminal_check: " + msg, file=sys.stderr)
    sys.exit(1)


def bars(path):
    img = Image.open(path).convert("RGB")
    w, h = img.size
    px = img.load()
    want = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0)]
    mask = Image.new("L", img.size)
    mask.putdata([255 if c in want else 0 for c in img.getdata()])
    box = mask.getbbox()
    if box is None:
        fail("none of the bars' colours")
    x0, y0, x1, y1 = box
    bw, bh = x1 - x0, y1 - y0
    if abs(bw * 3 - bh * 4) > 3 * 4:
        fail(f"picture of {bw}x{bh} at {x0},{y0} is not 4:3 (window {w}x{h})")
    for i, colour in enumerate(want):
        x = x0 + bw * (2 * i + 1) // 8
        got = px[x, y0 + bh // 2]
        if got != colour:
            fail(f"bar {i} at {x}: {got}, not {colour}")
    seen = set(img.crop(box).getdata())
    if not seen <= set(want):
        fail(f"colours other than the bars' in the picture: {sorted(seen - set(want))[:8]}")


def scene(path):
    img = Image.open(path).convert("RGB")
    w, h = img.size
    colours = img.getcolors(w * h)
    background = max(colours)[1]
    lit = sum(n for n, c in colours if c != (0, 0, 0) and c != background)
    if lit * 20 < w * h:
        fail(f"{lit} of {w * h} pixels lit: a black screen")


def frame(path):
    img = Image.open(path).convert("RGB")
    if img.size != (320, 200):
        fail(f"screenshot of {img.size}, not 320x200")
    want = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0)]
    px = img.load()
    for y in range(200):
        for x in range(320):
            if px[x, y] != want[x // 80]:
                fail(f"pixel {x},{y}: {px[x, y]}, not {want[x // 80]}")


def palette(log, colours):
    want = sorted(tuple(int(v) for v in c.split(",")) for c in colours)
    data = open(log, "rb").read().decode("latin-1")
    pictures = re.findall(r"\x1bP[0-9;]*q(.*?)\x1b\\", data, re.S)
    if not pictures:
        fail("no sixel picture in the bytes")
    defined = [tuple(int(v) for v in m) for m in re.findall(r"#\d+;2;(\d+);(\d+);(\d+)", pictures[-1])]
    if sorted(defined) != want:
        fail(f"the last of {len(pictures)} pictures: palette {sorted(defined)}, not {want}")


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "bars":
        bars(sys.argv[2])
    elif len(sys.argv) >= 3 and sys.argv[1] == "scene":
        scene(sys.argv[2])
    elif len(sys.argv) >= 3 and sys.argv[1] == "frame":
        frame(sys.argv[2])
    elif len(sys.argv) >= 4 and sys.argv[1] == "palette":
        palette(sys.argv[2], sys.argv[3:])
    else:
        fail("usage: terminal_check.py bars|scene|frame PNG | palette LOG R,G,B...")


main()
