#!/usr/bin/python3
"""capture_check - reads the window's captures back with an independent decoder (PIL).

  capture_check.py shot RAW.png WINDOW.png    the raw screenshot, its 4:3 twin and what
                                              the window showed agree
  capture_check.py count RAW.png              pixels that are not index 0
  capture_check.py accumulating GIF SECONDS RAW.png
                                              a recording of a scene that only adds
                                              pixels: in order, no repeats, as long as it
                                              ran, ending with the screenshot RAW.png
  capture_check.py rising GIF                 a recording of pcprobe animate: the red of
                                              register 1 rises from frame to frame
  capture_check.py rows WINDOW.png MODE       rows of equal height (MODE integer) or not
Exits 1 with a message on the first mismatch.
"""
import sys
from PIL import Image


def fail(msg):
    print("capture_check: " + msg, file=sys.stderr)
    sys.exit(1)


def rgb_of(raw):
    """The raw paletted screenshot through its palette."""
    return raw.convert("RGB")


def shot(raw_path, window_path):
    raw = Image.open(raw_path)
    if raw.mode != "P":
        fail(f"{raw_path}: not paletted but {raw.mode}")
    w, h = raw.size
    want_aspect = {(320, 200): (6, 5), (640, 480): (1, 1)}.get((w, h))
    if want_aspect is None:
        fail(f"{raw_path}: size {w}x{h}")
    if raw.info.get("aspect") != want_aspect:
        fail(f"{raw_path}: pHYs {raw.info.get('aspect')}, expected {want_aspect}")
    big_path = raw_path[:-4] + "-4x3.png"
    big = Image.open(big_path).convert("RGB")
    bw, bh = {(320, 200): (1600, 1200), (640, 480): (1280, 960)}[(w, h)]
    if big.size != (bw, bh):
        fail(f"{big_path}: size {big.size}")
    rgb = rgb_of(raw)
    if big.tobytes() != rgb.resize((bw, bh), Image.NEAREST).tobytes():
        fail(f"{big_path} is not {raw_path} with each pixel a {bw // w}x{bh // h} block")
    # The window shows the picture at 4:3 over its whole area: sample each pixel's centre.
    win = Image.open(window_path).convert("RGB")
    ww, wh = win.size
    src, dst = rgb.load(), win.load()
    bad = 0
    for y in range(h):
        for x in range(w):
            wx, wy = (2 * x + 1) * ww // (2 * w), (2 * y + 1) * wh // (2 * h)
            if src[x, y] != dst[wx, wy]:
                if bad == 0:
                    first = (x, y, src[x, y], dst[wx, wy])
                bad += 1
    if bad:
        fail(f"{bad} pixels differ from the window, first at {first[:2]}: "
             f"screenshot {first[2]}, window {first[3]}")


def count(raw_path):
    print(sum(1 for p in Image.open(raw_path).getdata() if p != 0))


def frames(path):
    gif = Image.open(path)
    out = []
    for i in range(gif.n_frames):
        gif.seek(i)
        out.append((gif.convert("RGB").tobytes(), gif.info.get("duration", 0)))
    return out


def accumulating(path, seconds, raw_path):
    fr = frames(path)
    if len(fr) < 5:
        fail(f"{path}: only {len(fr)} frames")
    black = bytes(3)
    lit_before = None
    for i, (data, _) in enumerate(fr):
        lit = {j for j in range(0, len(data), 3) if data[j:j + 3] != black}
        if lit_before is not None:
            if data == fr[i - 1][0]:
                fail(f"{path}: frames {i - 1} and {i} are the same")
            # A later pixel may land on a lit one in another colour: the lit pixels then
            # stay the same, but none may go dark (a frame out of order loses its pixel).
            if not lit_before <= lit:
                fail(f"{path}: frame {i} lost pixels of frame {i - 1}: out of order")
        lit_before = lit
    total = sum(d for _, d in fr) / 1000
    ratio = total / float(seconds)
    if not 0.8 <= ratio <= 1.25:
        fail(f"{path}: plays {total:.2f} s of {seconds} s recorded")
    if fr[-1][0] != rgb_of(Image.open(raw_path)).tobytes():
        fail(f"{path}: the last frame is not the screenshot {raw_path}")
    print(f"{len(fr)} frames, {total:.2f} s for {float(seconds):.2f} s")


def rising(path):
    fr = frames(path)
    if len(fr) < 5:
        fail(f"{path}: only {len(fr)} frames")
    reds = [data[0] for data, _ in fr]
    for i in range(1, len(reds)):
        if (reds[i] - reds[i - 1]) % 256 == 0 or (reds[i] - reds[i - 1]) % 256 > 128:
            fail(f"{path}: red {reds[i - 1]} then {reds[i]} at frame {i}")
    print(f"{len(fr)} frames")


def rows(window_path, mode):
    win = Image.open(window_path).convert("RGB")
    w, h = win.size
    px = win.load()
    x = w // 2
    runs, y = [], 0
    while y < h:
        start = y
        while y < h and px[x, y] == px[x, start]:
            y += 1
        if px[x, start] != (0, 0, 0):
            runs.append(y - start)
    if len(runs) < 100:
        fail(f"{window_path}: only {len(runs)} rows of colour")
    equal = len(set(runs)) == 1
    if equal != (mode == "integer"):
        fail(f"{window_path}: row heights {sorted(set(runs))} in {mode} mode")
    print(f"{len(runs)} rows, heights {sorted(set(runs))}")


if __name__ == "__main__":
    cmd, args = sys.argv[1], sys.argv[2:]
    {"shot": shot, "count": count, "accumulating": accumulating, "rising": rising,
     "rows": rows}[cmd](*args)
