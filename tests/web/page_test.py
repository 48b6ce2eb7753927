#!/usr/bin/python3
"""page_test.py - the web page in a real headless Chromium, served from 127.0.0.1.

    page_test.py --page DIR --native-bin DIR [--shots DIR]

In one fresh browser profile: fontsnatch runs to its end and stores font.dat, byte for
byte the font the native fontsnatch captures; a second load of the page finds it; then
graphdemo runs through its twelve scenes with keys typed into the page, to its closing
banner, and the canvas shows at the last frame of ten of the scenes exactly what the
native build draws for the same seed, keys and font (native-bin/demo_frames). An arrow key and an F key reach
the program as two reads; the display's own keys (speed, pause) do not. The forget button takes font.dat away. Two tabs
of the browser share its storage: a run ending in one keeps the font.dat the other
captured meanwhile, and a forget in one stays when the other's run ends. `?run=` starts
only the page's own programs, never a name every object inherits. The console shows no
error. The driver file the page serves is
the native build's (so the web build's CRC-32 is zlib's).

Exit status 77 (skipped) when Chromium, python3-websocket or the built page is missing.
"""

import argparse
import base64
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

SKIP = 77


def skip(why):
    print("SKIPPED: " + why)
    sys.exit(SKIP)


try:
    import browser
except ImportError as e:  # python3-websocket
    skip(f"cannot drive Chromium: {e} (Debian package python3-websocket)")

TITLE = "Zozuvar Unit v1.0 Demonstration"
SEED = 1
# The keys of the graphdemo run: (frames copied when the key is typed, the key, what the
# program reads for it). None: at the opening banner, before any frame.
KEYS = [
    (None, "Enter", [13]),
    (40, "ArrowUp", [0, 72]),  # ends scene 1, and scene 2 after its one frame (41)
    (141, "a", [97]),          # scene 3: frames 42..141
    (161, "b", [98]),          # scene 4
    (181, "c", [99]),          # scene 5
    (221, "F1", [0, 59]),      # ends scene 6 (182..221), and scene 7 after frame 222
    (232, "d", [100]),         # scene 8: 223..232
    (242, "e", [101]),
    (252, "f", [102]),
    (262, "g", [103]),
    (272, "h", []),            # ends scene 12; left unread
]
# The frames compared with the native build's: the last of each scene that has a key of
# its own, so every kind of shape the library draws is among them.
# At this frame the display's own keys are tried (display_keys).
HOTKEYS_AT = 141
COMPARED = {40: "scene 1", 141: "scene 3", 161: "scene 4", 181: "scene 5", 221: "scene 6",
            232: "scene 8", 242: "scene 9", 252: "scene 10", 262: "scene 11",
            272: "scene 12"}

HOOKS = """
window.pageTest = {
  holdAt: [], held: 0, frames: 0, reads: [], resume: null,
  frame(n) {
    this.frames = n;
    if (!this.holdAt.includes(n)) return undefined;
    this.held = n;
    return new Promise(resolve => { this.resume = resolve; });
  },
  keyRead(v) { this.reads.push(v); },
  go() { const r = this.resume; this.held = 0; this.resume = null; r(); },
};
"""

CANVAS = """(() => {
  const c = document.getElementById('canvas');
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  let s = '';
  for (let i = 0; i < d.length; i += 8192) s += String.fromCharCode(...d.subarray(i, i + 8192));
  return { w: c.width, h: c.height, hidden: c.hidden, rgba: btoa(s) };
})()"""

STORED_FONT = """new Promise((resolve, reject) => {
  const open = indexedDB.open('/pc');
  open.onerror = () => reject(open.error);
  open.onsuccess = () => {
    const db = open.result;
    if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); resolve(null); return; }
    const get = db.transaction('FILE_DATA').objectStore('FILE_DATA').get('/pc/font.dat');
    get.onsuccess = () => {
      db.close();
      const e = get.result;
      let s = '';
      if (e) for (const b of e.contents) s += String.fromCharCode(b);
      resolve(e ? btoa(s) : null);
    };
  };
})"""


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def text_of(b, element):
    return b.evaluate(f"document.getElementById('{element}').textContent")


def write_png(path, w, h, rgba):
    rows = b"".join(b"\0" + rgba[y * w * 4:(y + 1) * w * 4] for y in range(h))
    chunk = lambda t, d: struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def native_frame(directory, n):
    """Frame n of the native run, through its DAC, as RGBA bytes."""
    with open(os.path.join(directory, f"frame-{n}.dac"), "rb") as f:
        dac = f.read()
    with open(os.path.join(directory, f"frame-{n}.idx"), "rb") as f:
        pixels = f.read()
    rgba = [dac[i * 3:i * 3 + 3] + b"\xff" for i in range(256)]
    return b"".join(rgba[p] for p in pixels)


def compare(name, actual, expected, w, h, keep):
    if actual == expected:
        return
    diffs = [i for i in range(0, len(expected), 4) if actual[i:i + 4] != expected[i:i + 4]]
    first = diffs[0] // 4 if diffs else 0
    os.makedirs(keep, exist_ok=True)
    slug = name.replace(" ", "")
    write_png(os.path.join(keep, f"{slug}-actual.png"), w, h, actual)
    write_png(os.path.join(keep, f"{slug}-expected.png"), w, h, expected)
    raise Failure(f"{name}: {len(diffs)} pixels differ from the native build's; the first at "
                  f"({first % w}, {first // w}): expected {tuple(expected[first*4:first*4+4])}, "
                  f"page {tuple(actual[first*4:first*4+4])}; pictures in {keep}")


def capture_native_font(native_bin, work):
    shutil.copy(os.path.join(native_bin, "pcvga.drv"), work)
    env = dict(os.environ, PCSIM_DISPLAY="none", PCSIM_SPEED="host")
    subprocess.run([os.path.join(native_bin, "fontsnatch")], cwd=work, input=b"\n", env=env,
                   stdout=subprocess.DEVNULL, check=True, timeout=120)
    with open(os.path.join(work, "font.dat"), "rb") as f:
        return f.read()


def native_reference(native_bin, work):
    schedule = ",".join(
        f"{frames or 0}:{reads[0]}" + (f":{reads[1]}" if len(reads) == 2 else "")
        for frames, _, reads in KEYS if reads) + f",{KEYS[-1][0]}:{ord(KEYS[-1][1])}"
    frames = []
    for n in COMPARED:
        frames += ["--frame", str(n)]
    subprocess.run([os.path.join(native_bin, "demo_frames"), "--seed", str(SEED),
                    "--keys", schedule, *frames, "--out", work], cwd=work, check=True,
                   stdout=subprocess.DEVNULL, timeout=120)


def run_fontsnatch(b, url, native_font, shots):
    b.open(url)
    b.wait_for("window.page && page.timings.ready", what="the page to load")
    check(b.evaluate("document.getElementById('font-status').dataset.size") == "0",
          "a fresh profile already has a font.dat")
    b.evaluate("document.getElementById('run-fontsnatch').click()")
    b.wait_for("document.getElementById('text').textContent.includes('Font Snaching complete...')",
               what="fontsnatch's closing line")
    check(b.evaluate("page.timings.firstPicture !== undefined"),
          "fontsnatch's graphics screen never reached the canvas")
    if shots:
        b.screenshot(os.path.join(shots, "fontsnatch-end.png"))
    b.key("Enter")
    b.wait_for("document.getElementById('status').textContent.includes('ended')",
               what="fontsnatch to end")
    status = text_of(b, "status")
    check(status == "fontsnatch ended with status 0.", f"fontsnatch: {status!r}")
    stored = b.evaluate(STORED_FONT, await_promise=True)
    check(stored is not None, "font.dat is not in the browser's storage after fontsnatch")
    font = base64.b64decode(stored)
    check(len(font) == 32768, f"the stored font.dat has {len(font)} bytes, not 32768")
    check(font == native_font, "the page's font.dat differs from the native fontsnatch's")
    return dict(b.evaluate("page.timings"))


def display_keys(b, frames, key, reads):
    """The display's own keys, as in the window, tried while the program is held at a
    frame: Ctrl+F11 slower, Ctrl+F12 faster, Alt+Pause pauses at the frame copy and
    resumes; none of them reaches the program. `key` is typed while it is paused."""
    status = lambda: text_of(b, "status")
    b.key("F11", b.CTRL)
    check(status() == "graphdemo - 400%", f"after Ctrl+F11 at host speed: {status()!r}")
    b.key("F12", b.CTRL)
    check(status() == "graphdemo - host speed", f"after Ctrl+F12: {status()!r}")
    b.key("Pause", b.ALT)
    check(status() == "graphdemo - host speed - paused", f"after Alt+Pause: {status()!r}")
    b.key(key)
    b.evaluate("pageTest.go()")  # the frame hook lets go; the pause holds the program
    time.sleep(0.3)
    check(b.evaluate("pageTest.frames") == frames and b.evaluate("pageTest.reads") == reads,
          "the program went on while paused")
    b.key("Pause", b.ALT)  # resumes: the key typed ends the scene after this frame
    check(status() == "graphdemo - host speed", f"after the second Alt+Pause: {status()!r}")


def run_graphdemo(b, url, shots):
    b.open(url)  # a second load of the page, in the same profile
    b.wait_for("window.page && page.timings.ready && document.getElementById('font-status').dataset.size",
               what="the page to load again")
    size = b.evaluate("document.getElementById('font-status').dataset.size")
    check(size == "32768", f"a second load finds no font.dat (size {size})")
    holds = [frames for frames, _, _ in KEYS if frames is not None]
    b.evaluate(f"pageTest.holdAt = {holds}")
    b.evaluate("document.getElementById('run-graphdemo').click()")
    b.wait_for(f"document.getElementById('text').textContent.includes('{TITLE}')",
               what="graphdemo's opening banner")
    text = text_of(b, "text")
    check("NOT found" not in text, f"graphdemo did not find font.dat: {text!r}")
    if shots:
        b.screenshot(os.path.join(shots, "graphdemo-banner.png"))

    pictures = {}
    expected_reads = []
    for frames, key, reads in KEYS:
        if frames is not None:
            b.wait_for(f"pageTest.held === {frames}", what=(
                f"frame {frames} (reads so far {b.evaluate('pageTest.reads')}, frames "
                f"{b.evaluate('pageTest.frames')})"))
            if frames in COMPARED:
                b.evaluate("page.refresh()")
                c = b.evaluate(CANVAS)
                check(not c["hidden"] and (c["w"], c["h"]) == (320, 200),
                      f"frame {frames}: the canvas shows {c['w']}x{c['h']}, hidden={c['hidden']}")
                pictures[frames] = base64.b64decode(c["rgba"])
                if shots:
                    b.screenshot(os.path.join(shots, f"graphdemo-{COMPARED[frames].replace(' ', '')}.png"))
        got = b.evaluate("pageTest.reads")
        check(got == expected_reads, f"before {key!r}: the program read {got}, "
                                     f"expected {expected_reads}")
        if frames == HOTKEYS_AT:
            display_keys(b, frames, key, expected_reads)
        else:
            b.key(key)
            if frames is not None:
                b.evaluate("pageTest.go()")
        expected_reads = expected_reads + reads
    b.wait_for("document.getElementById('status').textContent.includes('ended')",
               what="graphdemo to end")
    status = text_of(b, "status")
    check(status == "graphdemo ended with status 0.", f"graphdemo: {status!r}")
    got = b.evaluate("pageTest.reads")
    check(got == expected_reads, f"the program read {got}, expected {expected_reads}")
    text = text_of(b, "text")
    check(text == "\n" + TITLE, f"the text screen at the end: {text!r}")
    if shots:
        b.screenshot(os.path.join(shots, "graphdemo-end.png"))
    return pictures


def start_and_wait(tab, program, text, what):
    tab.evaluate(f"document.getElementById('run-{program}').click()")
    tab.wait_for(f"document.getElementById('text').textContent.includes({text!r})", what=what)


def stop_and_wait(tab, program):
    tab.evaluate("document.getElementById('stop').click()")
    tab.wait_for(f"page.running() === null && document.getElementById('status')"
                 f".textContent.startsWith('{program} ended')", what=f"{program} to stop")


def two_tabs(a, url):
    """Tab a runs graphdemo from before tab b captures the font to after; then b forgets
    the font while a runs graphdemo again. Each tab keeps only what its own run wrote, so
    neither ending of a's runs undoes what b did."""
    stored = lambda: a.evaluate(STORED_FONT, await_promise=True)
    a.open(url)
    a.wait_for("window.page && page.timings.ready", what="the page to load in tab a")
    check(stored() is None, "two tabs: font.dat is stored before the test")
    start_and_wait(a, "graphdemo", TITLE, "graphdemo's banner in tab a")

    b = a.new_tab()
    b.open(url)
    b.wait_for("window.page && page.timings.ready", what="the page to load in tab b")
    start_and_wait(b, "fontsnatch", "Font Snaching complete...", "fontsnatch's end in tab b")
    b.key("Enter")
    b.wait_for("page.running() === null && document.getElementById('font-status').dataset.size === '32768'",
               what="fontsnatch to end in tab b, its font.dat stored")
    stop_and_wait(a, "graphdemo")
    check(stored() is not None,
          "two tabs: a run ending in tab a deleted the font.dat tab b captured meanwhile")

    start_and_wait(a, "graphdemo", TITLE, "graphdemo's banner in tab a, again")
    check("NOT found" not in text_of(a, "text"), "tab a's second run found no font.dat")
    b.evaluate("document.getElementById('forget').click()")
    b.wait_for("document.getElementById('font-status').dataset.size === '0'",
               what="the forget button in tab b")
    stop_and_wait(a, "graphdemo")
    check(stored() is None, "two tabs: a forget in tab b was undone when tab a's run ended")
    check(not b.errors, "tab b's console shows errors:\n  " + "\n  ".join(b.errors))


def inherited_names(b, server):
    """`?run=` with a name that every object has: the page starts nothing, loads no
    script of that name, and says nothing went wrong."""
    for name in ("toString", "constructor", "__proto__", "hasOwnProperty"):
        served = len(server.requests)
        b.open(server.url(f"?run={name}"))
        b.wait_for("window.page && page.timings.ready", what=f"the page with ?run={name}")
        status = text_of(b, "status")
        check(status == "Choose a program." and b.evaluate("page.running()") is None,
              f"?run={name} started something: {status!r}")
        asked = [path for path in server.requests[served:] if name in path.split("?")[0]]
        check(not asked, f"?run={name} made the page ask for {asked}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--page", required=True)
    ap.add_argument("--native-bin", required=True)
    ap.add_argument("--shots")
    args = ap.parse_args()
    args.page, args.native_bin = os.path.abspath(args.page), os.path.abspath(args.native_bin)
    if not os.access(browser.CHROMIUM, os.X_OK):
        skip(f"no Chromium at {browser.CHROMIUM} (Debian package chromium)")
    for f in ("index.html", "graphdemo.js", "graphdemo.wasm", "fontsnatch.js", "pcvga.drv"):
        if not os.path.exists(os.path.join(args.page, f)):
            skip(f"the web page is not built: no {f} in {args.page} (tools/web.sh --build-only)")
    if args.shots:
        os.makedirs(args.shots, exist_ok=True)

    work = tempfile.mkdtemp(prefix="page-test-")
    try:
        with open(os.path.join(args.page, "pcvga.drv"), "rb") as f:
            page_driver = f.read()
        with open(os.path.join(args.native_bin, "pcvga.drv"), "rb") as f:
            check(page_driver == f.read(), "the page's pcvga.drv differs from the native build's")
        native_font = capture_native_font(args.native_bin, work)
        native_reference(args.native_bin, work)

        with browser.Server(args.page) as server, browser.Chromium() as b:
            b.before_load(HOOKS)
            url = server.url(f"?speed=host&seed={SEED}")
            timings = run_fontsnatch(b, url, native_font, args.shots)
            first_load = server.bytes_served
            pictures = run_graphdemo(b, url, args.shots)
            for n, name in COMPARED.items():
                compare(name, pictures[n], native_frame(work, n), 320, 200,
                        os.path.join(work, "failed"))
            b.evaluate("document.getElementById('forget').click()")
            b.wait_for("document.getElementById('font-status').dataset.size === '0'",
                       what="the forget button to take font.dat away")
            check(b.evaluate(STORED_FONT, await_promise=True) is None,
                  "font.dat is still in the browser's storage after the forget button")
            two_tabs(b, url)
            inherited_names(b, server)
            check(not b.errors, "the console shows errors:\n  " + "\n  ".join(b.errors))
        print(f"page: first load with fontsnatch {first_load} bytes served; "
              + ", ".join(f"{k} {v:.0f} ms" for k, v in timings.items()))
        print("page test: passed")
        shutil.rmtree(work, ignore_errors=True)
        return 0
    except (Failure, browser.BrowserError, subprocess.SubprocessError) as e:
        print(f"page test: FAILED: {e}")
        print(f"(work files in {work})")
        return 1


if __name__ == "__main__":
    sys.exit(main())
