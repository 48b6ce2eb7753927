#!/usr/bin/python3
"""gallery_page_test.py - the gallery's examples as pages of the project's page, in a real
headless Chromium served from 127.0.0.1.

    gallery_page_test.py --page DIR [--checked DIR]

The project's page links every gallery example, and each link leads to a page with its
program and font.dat. Some of the examples run there: each page is titled with its name,
the canvas shows what the example draws (in the colour of a shape it always draws, so a
missing font shows as a text example with no text), Esc typed into the page reaches the
program, which ends with status 0, and the console shows no error. With --checked, the
same for show_keys in that folder, built with ASYNCIFY's own assertions: it waits in each
key read, so a function below a wait that the general ASYNCIFY list leaves out stops it.

Exit status 77 (skipped) when Chromium, python3-websocket or the built page is missing.
"""

import argparse
import os
import re
import sys
import urllib.request

SKIP = 77

try:
    import browser
except ImportError as e:  # python3-websocket
    print(f"SKIPPED: cannot drive Chromium: {e} (Debian package python3-websocket)")
    sys.exit(SKIP)

# The examples run, each with a colour it draws every frame (levels 0..5 as the canvas
# shows them, level * 51) and how many pixels of it at least.
RUNS = [
    ("bouncing_shapes", (255, 51, 0), 300),   # the ball, a filled circle of radius 12
    ("text_scroller", (255, 255, 0), 60),     # the title's text, from the page's font.dat
    ("move_with_keys", None, 200),            # anything but black: the box and the gems
]

PIXELS = """((colour) => {
  const c = document.getElementById('canvas');
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  let count = 0;
  for (let i = 0; i < d.length; i += 4) {
    const match = colour ? d[i] === colour[0] && d[i + 1] === colour[1] && d[i + 2] === colour[2]
                         : d[i] || d[i + 1] || d[i + 2];
    if (match) ++count;
  }
  return { w: c.width, h: c.height, hidden: c.hidden, count };
})"""


def check_links(server, page_dir):
    """The project's page links each example; each link's page has its program and font."""
    with open(os.path.join(page_dir, "index.html"), encoding="utf-8") as f:
        links = re.findall(r'href="(gallery/[^"]+/)"', f.read())
    names = [link.split("/")[1] for link in links]
    assert len(names) >= 6 and len(set(names)) == len(names), f"the page links {links}"
    for name in names:
        for file in ("", f"{name}.js", f"{name}.wasm", "font.dat", "page.js"):
            url = server.url(f"gallery/{name}/{file}")
            with urllib.request.urlopen(url) as answer:
                assert answer.status == 200 and answer.read(), f"{url}: nothing served"
    return names


def start(b, server, name, path):
    """The program's page loaded and its run button clicked, up to its first picture."""
    b.open(server.url(f"{path}?speed=host"))
    b.wait_for("window.page && page.timings.ready", what=f"{name}'s page to load")
    assert b.evaluate("document.title") == name, f"{name}'s page is titled {b.evaluate('document.title')!r}"
    b.evaluate(f"document.getElementById('run-{name}').click()")
    b.wait_for("page.timings.firstPicture !== undefined", what=f"{name}'s first picture")


def shows(colour, least):
    """A page expression: the canvas shows at least `least` pixels of `colour`."""
    return f"(page.refresh(), {PIXELS})({list(colour) if colour else 'null'}).count >= {least}"


def end_on_esc(b, name):
    """Esc typed, the program ends with status 0, and the console shows no error."""
    b.key("Escape")
    b.wait_for("page.running() === null", what=f"{name} to end on Esc")
    status = b.evaluate("document.getElementById('status').textContent")
    assert status == f"{name} ended with status 0.", f"{name}: status {status!r}"
    assert not b.errors, f"{name}: the console shows errors:\n  " + "\n  ".join(b.errors)


def run(b, server, name, colour, least):
    start(b, server, name, f"gallery/{name}/")
    # A few frames on: the examples start from a black screen.
    b.wait_for(shows(colour, least),
               what=f"{name}'s canvas to show at least {least} pixels of {colour or 'colour'}")
    seen = b.evaluate(f"{PIXELS}(null)")
    assert not seen["hidden"] and (seen["w"], seen["h"]) == (320, 200), f"{name}'s canvas: {seen}"
    end_on_esc(b, name)


def run_show_keys(b, server):
    """show_keys waits in its key reads, each below its own frames and strings: the page's
    build checks each function it unwinds through at those waits."""
    name = "show_keys"
    start(b, server, name, f"{name}/")
    for key, colour in (("a", (0, 255, 102)), ("b", (51, 204, 102))):
        b.wait_for(shows(colour, 20000), what=f"{name}'s panel in {colour}")
        b.key(key)
    b.wait_for(shows((102, 153, 102), 20000), what=f"{name}'s panel after two keys")
    end_on_esc(b, name)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--page", required=True)
    ap.add_argument("--checked", help="the checked pages' folder (show_keys/ in it)")
    args = ap.parse_args()
    page_dir = os.path.abspath(args.page)
    if not os.access(browser.CHROMIUM, os.X_OK):
        print(f"SKIPPED: no Chromium at {browser.CHROMIUM} (Debian package chromium)")
        return SKIP
    if not os.path.isdir(os.path.join(page_dir, "gallery")):
        print(f"SKIPPED: no gallery pages in {page_dir} (tools/web.sh --build-only builds them)")
        return SKIP
    try:
        with browser.Server(page_dir) as server, browser.Chromium() as b:
            names = check_links(server, page_dir)
            for name, colour, least in RUNS:
                run(b, server, name, colour, least)
        if args.checked:
            with browser.Server(os.path.abspath(args.checked)) as server, browser.Chromium() as b:
                run_show_keys(b, server)
    except (AssertionError, browser.BrowserError) as e:
        print(f"gallery page test: FAILED: {e}")
        return 1
    ran = [r[0] for r in RUNS] + (["show_keys (checked)"] if args.checked else [])
    print(f"gallery page test: passed (linked: {', '.join(names)}; ran: {', '.join(ran)})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
