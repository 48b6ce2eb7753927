#!/usr/bin/env python3
"""Print the shade, block and box-drawing glyphs (codes 176..223) in the
text-art format of font8x8.txt, ready to paste into that file.

Line geometry: a single line runs along column 3 / row 3; a double line is
columns 2 and 4 / rows 2 and 4.  Every arm reaches the cell edge so that
neighbouring cells join up.
"""

# Arms per code: (up, down, left, right), 0 = none, 1 = single, 2 = double.
BOXES = {
    179: (1, 1, 0, 0, "single vertical"),
    180: (1, 1, 1, 0, "single vertical and left"),
    181: (1, 1, 2, 0, "vertical single and left double"),
    182: (2, 2, 1, 0, "vertical double and left single"),
    183: (0, 2, 1, 0, "down double and left single"),
    184: (0, 1, 2, 0, "down single and left double"),
    185: (2, 2, 2, 0, "double vertical and left"),
    186: (2, 2, 0, 0, "double vertical"),
    187: (0, 2, 2, 0, "double down and left"),
    188: (2, 0, 2, 0, "double up and left"),
    189: (2, 0, 1, 0, "up double and left single"),
    190: (1, 0, 2, 0, "up single and left double"),
    191: (0, 1, 1, 0, "single down and left"),
    192: (1, 0, 0, 1, "single up and right"),
    193: (1, 0, 1, 1, "single up and horizontal"),
    194: (0, 1, 1, 1, "single down and horizontal"),
    195: (1, 1, 0, 1, "single vertical and right"),
    196: (0, 0, 1, 1, "single horizontal"),
    197: (1, 1, 1, 1, "single cross"),
    198: (1, 1, 0, 2, "vertical single and right double"),
    199: (2, 2, 0, 1, "vertical double and right single"),
    200: (2, 0, 0, 2, "double up and right"),
    201: (0, 2, 0, 2, "double down and right"),
    202: (2, 0, 2, 2, "double up and horizontal"),
    203: (0, 2, 2, 2, "double down and horizontal"),
    204: (2, 2, 0, 2, "double vertical and right"),
    205: (0, 0, 2, 2, "double horizontal"),
    206: (2, 2, 2, 2, "double cross"),
    207: (1, 0, 2, 2, "up single and horizontal double"),
    208: (2, 0, 1, 1, "up double and horizontal single"),
    209: (0, 1, 2, 2, "down single and horizontal double"),
    210: (0, 2, 1, 1, "down double and horizontal single"),
    211: (2, 0, 0, 1, "up double and right single"),
    212: (1, 0, 0, 2, "up single and right double"),
    213: (0, 1, 0, 2, "down single and right double"),
    214: (0, 2, 0, 1, "down double and right single"),
    215: (2, 2, 1, 1, "vertical double and horizontal single"),
    216: (1, 1, 2, 2, "vertical single and horizontal double"),
    217: (1, 0, 1, 0, "single up and left"),
    218: (0, 1, 0, 1, "single down and right"),
}

N = 8
MID = 3          # single line
LO, HI = 2, 4    # the two strokes of a double line


def box(up, down, left, right):
    g = [[0] * N for _ in range(N)]
    vert = max(up, down)    # each axis carries one weight in this set
    horz = max(left, right)

    # Double arms are drawn as the outline of a 3-pixel-wide band.  A band
    # reaches across the centre square when the crossing axis is double too,
    # otherwise it stops on the centre line, which leaves a cap there.
    band = [[False] * N for _ in range(N)]
    # Vertical band ends: on the far stroke of a double crossing, else centre.
    v_top_end = HI if horz == 2 else MID
    v_bot_start = LO if horz == 2 else MID
    h_left_end = HI if vert == 2 else MID
    h_right_start = LO if vert == 2 else MID
    for y in range(N):
        for x in range(N):
            in_v = LO <= x <= HI and ((up == 2 and y <= v_top_end) or
                                      (down == 2 and y >= v_bot_start))
            in_h = LO <= y <= HI and ((left == 2 and x <= h_left_end) or
                                      (right == 2 and x >= h_right_start))
            band[y][x] = in_v or in_h

    def filled(y, x):
        # Outside the cell an arm simply continues, so clamp to the edge.
        y = min(max(y, 0), N - 1)
        x = min(max(x, 0), N - 1)
        return band[y][x]

    for y in range(N):
        for x in range(N):
            if band[y][x] and not all(filled(y + dy, x + dx)
                                      for dy in (-1, 0, 1) for dx in (-1, 0, 1)):
                g[y][x] = 1

    # Single arms: a line that runs on through the centre crosses everything;
    # one that ends against a double line stops at its near stroke.
    if up == 1:
        end = LO if (horz == 2 and down == 0) else MID
        for y in range(0, end + 1):
            g[y][MID] = 1
    if down == 1:
        start = HI if (horz == 2 and up == 0) else MID
        for y in range(start, N):
            g[y][MID] = 1
    if left == 1:
        end = LO if (vert == 2 and right == 0) else MID
        for x in range(0, end + 1):
            g[MID][x] = 1
    if right == 1:
        start = HI if (vert == 2 and left == 0) else MID
        for x in range(start, N):
            g[MID][x] = 1
    return g


def shade(level):
    # Patterns repeat every 4 columns and 2 rows, so they tile seamlessly.
    g = [[0] * N for _ in range(N)]
    for y in range(N):
        for x in range(N):
            light = (x % 4 == 0 and y % 2 == 0) or (x % 4 == 2 and y % 2 == 1)
            medium = (x + y) % 2 == 0
            g[y][x] = {1: light, 2: medium, 3: not light}[level]
    return g


def block(fn):
    return [[1 if fn(y, x) else 0 for x in range(N)] for y in range(N)]


def glyphs():
    out = {
        176: (shade(1), "light shade"),
        177: (shade(2), "medium shade"),
        178: (shade(3), "dark shade"),
    }
    for code, (u, d, l, r, name) in BOXES.items():
        out[code] = (box(u, d, l, r), "box " + name)
    out[219] = (block(lambda y, x: True), "full block")
    out[220] = (block(lambda y, x: y >= 4), "lower half block")
    out[221] = (block(lambda y, x: x < 4), "left half block")
    out[222] = (block(lambda y, x: x >= 4), "right half block")
    out[223] = (block(lambda y, x: y < 4), "upper half block")
    return out


def main():
    g = glyphs()
    for code in sorted(g):
        rows, name = g[code]
        print(f"=== {code} {name}")
        for row in rows:
            print("".join("#" if v else "." for v in row))
        print()


if __name__ == "__main__":
    main()
