#!/usr/bin/python3
"""terminal_check - what a terminal showed, and the bytes it was sent, read back.

  terminal_check.py bars SHOT.png COLSxROWS
                                      the probe's four bars, red, green, blue and yellow,
                                      as a 4:3 picture of those colours alone (exact,
                                      no blended shades), centred to within a cell, and
                                      every other pixel of the cells black: the screen
                                      cleared to black, nothing of what was there before
  terminal_check.py scene SHOT.png COLSxROWS
                                      a picture, not a black screen: at least 5 % of the
                                      cells' pixels are neither black nor the terminal's
                                      background; the cells of the edges all black
  terminal_check.py restored SHOT.png COLSxROWS
                                      the terminal's own screen back: its background
                                      (the commonest colour) on nine tenths of the cells'
                                      pixels, text on it, and none of the bars' colours
  terminal_check.py frame RAW.png      a screenshot of the probe's bars: 320x200, each pixel
                                      the bar's colour (red, green, blue, yellow by x/80)
  terminal_check.py palette LOG R,G,B...
                                      the last sixel picture in the bytes LOG defines as
                                      its palette exactly these colours (in percent)
COLSxROWS is the terminal's size in cells: the screenshot is of an xterm window, whose
cells lie within a border of the same width on every side.
Exits 1 with a message on the first mismatch.
"""
import re
import sys
from PIL import Image


def fail(msg):
    print("terminal_check: " + msg, file=sys.stderr)
    sys.exit(1)


BARS = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0)]
BLACK = (0, 0, 0)


class Cells:
    """Where the cells lie in a screenshot of a terminal of `grid` (COLSxROWS) cells."""

    def __init__(self, img, grid):
        self.cols, self.rows = (int(v) for v in grid.split("x"))
        w, h = img.size
        self.cell_w, self.cell_h = w // self.cols, h // self.rows
        self.x0 = (w - self.cols * self.cell_w) // 2
        self.y0 = (h - self.rows * self.cell_h) // 2
        self.x1 = self.x0 + self.cols * self.cell_w
        self.y1 = self.y0 + self.rows * self.cell_h

    def box(self):
        return (self.x0, self.y0, self.x1, self.y1)


def not_black(img, box, what):
    """Fails with the first pixel in `box` of `img` that is not black."""
    region = img.crop(box)
    if region.getbbox() is None:
        return
    rw = box[2] - box[0]
    for i, c in enumerate(region.getdata()):
        if c != BLACK:
            fail(f"{what}: {c} at {box[0] + i % rw},{box[1] + i // rw}, not black")


def bars(path, grid):
    img = Image.open(path).convert("RGB")
    w, h = img.size
    px = img.load()
    cells = Cells(img, grid)
    mask = Image.new("L", img.size)
    mask.putdata([255 if c in BARS else 0 for c in img.getdata()])
    box = mask.getbbox()
    if box is None:
        fail("none of the bars' colours")
    x0, y0, x1, y1 = box
    bw, bh = x1 - x0, y1 - y0
    if abs(bw * 3 - bh * 4) > 3 * 4:
        fail(f"picture of {bw}x{bh} at {x0},{y0} is not 4:3 (window {w}x{h})")
    for i, colour in enumerate(BARS):
        x = x0 + bw * (2 * i + 1) // 8
        got = px[x, y0 + bh // 2]
        if got != colour:
            fail(f"bar {i} at {x}: {got}, not {colour}")
    seen = set(img.crop(box).getdata())
    if not seen <= set(BARS):
        fail(f"colours other than the bars' in the picture: {sorted(seen - set(BARS))[:8]}")
    # Centred on the cells but the last row, which a picture never takes (it would
    # scroll): its centre within a cell of theirs.
    left, right = x0 - cells.x0, cells.x1 - x1
    top, bottom = y0 - cells.y0, cells.y1 - cells.cell_h - y1
    if abs(left - right) > 2 * cells.cell_w or abs(top - bottom) > 2 * cells.cell_h:
        fail(f"picture of {bw}x{bh} at {x0},{y0} is not centred: {left} and {right} pixels"
             f" beside it, {top} and {bottom} above and below (cells of"
             f" {cells.cell_w}x{cells.cell_h} from {cells.x0},{cells.y0})")
    # The bars beside the picture black, all of them: no cell left as it was.
    for side, bar in (("above", (cells.x0, cells.y0, cells.x1, y0)),
                      ("below", (cells.x0, y1, cells.x1, cells.y1)),
                      ("left", (cells.x0, y0, x0, y1)),
                      ("right", (x1, y0, cells.x1, y1))):
        not_black(img, bar, f"the bar {side} the picture")


def scene(path, grid):
    img = Image.open(path).convert("RGB")
    cells = Cells(img, grid)
    region = img.crop(cells.box())
    w, h = region.size
    colours = region.getcolors(w * h)
    background = max(colours)[1]
    lit = sum(n for n, c in colours if c != BLACK and c != background)
    if lit * 20 < w * h:
        fail(f"{lit} of {w * h} pixels lit: a black screen")
    # The picture is centred with bars around it: the first and last row of cells, and
    # the first and last column, are the bars' black (the screen cleared).
    x0, y0, x1, y1 = cells.box()
    for side, band in (("top", (x0, y0, x1, y0 + cells.cell_h)),
                       ("bottom", (x0, y1 - cells.cell_h, x1, y1)),
                       ("left", (x0, y0, x0 + cells.cell_w, y1)),
                       ("right", (x1 - cells.cell_w, y0, x1, y1))):
        not_black(img, band, f"the {side} cells")


def restored(path, grid):
    img = Image.open(path).convert("RGB")
    cells = Cells(img, grid)
    region = img.crop(cells.box())
    w, h = region.size
    colours = region.getcolors(w * h)
    n, background = max(colours)
    if n * 10 < w * h * 9:
        fail(f"the commonest colour {background} on only {n} of {w * h} pixels")
    if len(colours) < 2:
        fail(f"nothing but {background}: no text")
    bars_left = [c for _, c in colours if c in BARS and c != background]
    if bars_left:
        fail(f"the bars' colours {bars_left} still shown")


def frame(path):
    img = Image.open(path).convert("RGB")
    if img.size != (320, 200):
        fail(f"screenshot of {img.size}, not 320x200")
    want = BARS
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
    shots = {"bars": bars, "scene": scene, "restored": restored}
    if len(sys.argv) == 4 and sys.argv[1] in shots:
        shots[sys.argv[1]](sys.argv[2], sys.argv[3])
    elif len(sys.argv) >= 3 and sys.argv[1] == "frame":
        frame(sys.argv[2])
    elif len(sys.argv) >= 4 and sys.argv[1] == "palette":
        palette(sys.argv[2], sys.argv[3:])
    else:
        fail("usage: terminal_check.py bars|scene|restored PNG COLSxROWS | frame PNG"
             " | palette LOG R,G,B...")


main()
