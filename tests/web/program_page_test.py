#!/usr/bin/python3
"""program_page_test.py - a program's own page, as graphlib_add_program makes it, in a
real headless Chromium served from 127.0.0.1 (the starter made by graphlib-new, built
for the web against an installed prefix; tools/check-install.sh runs it).

    program_page_test.py --page DIR --name NAME

The page is titled NAME and runs it; the canvas shows the starter's ball and its line of
text (so font.dat was there with no capture first); an arrow key and q reach the program,
which ends with status 0 and says how many keys it read. The console shows no error.

Exit status 77 (skipped) when Chromium or python3-websocket is missing.
"""

import argparse
import os
import sys

SKIP = 77

try:
    import browser
except ImportError as e:  # python3-websocket
    print(f"SKIPPED: cannot drive Chromium: {e} (Debian package python3-websocket)")
    sys.exit(SKIP)

# How many canvas pixels have each colour of interest: the ball (levels 1, 2, 5) and the
# text (white). The canvas is 320 x 200 in mode 13h.
COLOURS = """(() => {
  const c = document.getElementById('canvas');
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  let ball = 0, text = 0;
  for (let i = 0; i < d.length; i += 4) {
    if (d[i] === 51 && d[i + 1] === 102 && d[i + 2] === 255) ++ball;
    if (d[i] === 255 && d[i + 1] === 255 && d[i + 2] === 255) ++text;
  }
  return { w: c.width, h: c.height, hidden: c.hidden, ball, text };
})()"""


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--page", required=True)
    ap.add_argument("--name", required=True)
    args = ap.parse_args()
    if not os.access(browser.CHROMIUM, os.X_OK):
        print(f"SKIPPED: no Chromium at {browser.CHROMIUM} (Debian package chromium)")
        return SKIP
    name = args.name
    try:
        with browser.Server(os.path.abspath(args.page)) as server, browser.Chromium() as b:
            b.open(server.url("?speed=host"))
            b.wait_for("window.page && page.timings.ready", what="the page to load")
            title = (b.evaluate("document.title"), b.evaluate("document.querySelector('h1').textContent"))
            assert title == (name, name), f"the page is titled {title}, not {name}"
            size = b.evaluate("document.getElementById('font-status').dataset.size")
            assert size == "32768", f"the page carries no font.dat (size {size})"
            b.evaluate(f"document.getElementById('run-{name}').click()")
            b.wait_for("page.timings.firstPicture !== undefined", what="the first picture")
            b.evaluate("page.refresh()")
            seen = b.evaluate(COLOURS)
            assert not seen["hidden"] and (seen["w"], seen["h"]) == (320, 200), f"canvas: {seen}"
            assert seen["ball"] > 1000, f"the ball is not on the canvas: {seen}"
            assert seen["text"] > 100, f"the line of text is not on the canvas (no font?): {seen}"
            b.key("ArrowRight")
            b.key("q")
            b.wait_for("page.running() === null", what=f"{name} to end")
            status = b.evaluate("document.getElementById('status').textContent")
            assert status == f"{name} ended with status 0.", f"status: {status!r}"
            text = b.evaluate("document.getElementById('text').textContent")
            assert f"{name}: 2 keys read" in text, f"the text screen at the end: {text!r}"
            assert "NOT found" not in text, f"{name} found no font.dat: {text!r}"
            assert not b.errors, "the console shows errors:\n  " + "\n  ".join(b.errors)
            requested = sorted(set(p.split("?")[0] for p in server.requests))
    except (AssertionError, browser.BrowserError) as e:
        print(f"program page test: FAILED: {e}")
        return 1
    print(f"program page test: passed ({name}'s page asked for {', '.join(requested)})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
