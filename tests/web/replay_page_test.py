#!/usr/bin/python3
"""replay_page_test.py - replay files in the web page, in a real headless Chromium.

    replay_page_test.py --page DIR --native-bin DIR

In one fresh browser profile (no font.dat, as the native runs here have none):
  - a graphdemo run recorded natively (no display) replays in the page with every frame
    checked: the WebAssembly build shows the native build's frames, hash for hash;
  - a graphdemo run with keys typed into the page is offered as a download, downloaded,
    replayed in the page, and replayed natively by replay_tool: every hash equal;
  - a file with one frame hash changed ends the page's replay at that frame with its
    status and message, and a file that is no replay runs nothing and says why.

Exit status 77 (skipped) when Chromium, python3-websocket or the built page is missing.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77


def skip(why):
    print("SKIPPED: " + why)
    sys.exit(SKIP)


try:
    import browser
except ImportError as e:  # python3-websocket
    skip(f"cannot drive Chromium: {e} (Debian package python3-websocket)")

TITLE = "Zozuvar Unit v1.0 Demonstration"
# Keys for graphdemo without font.dat: the banner, the missing font's message, then one
# key to end each of the twelve scenes.
KEYS = "  abcdefghijkl"
FRAMES_A_SCENE = 6

# Frames counted as they are copied, so keys typed into the page land inside the scenes.
HOOKS = "window.pageTest = { frames: 0, frame(n) { this.frames = n; } };"


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def status_of(b):
    return b.evaluate("document.getElementById('status').textContent")


def record_natively(native_bin, work):
    """graphdemo with no display, its keys typed a few frames apart."""
    path = os.path.join(work, "native.replay")
    env = dict(os.environ, PCSIM_DISPLAY="none", PCSIM_SPEED="400", PCSIM_RECORD=path)
    for name in ("PCSIM_REPLAY", "PCSIM_SEED"):
        env.pop(name, None)
    p = subprocess.Popen([os.path.join(native_bin, "graphdemo")], cwd=work, env=env,
                         stdin=subprocess.PIPE, stdout=subprocess.DEVNULL)
    for k in KEYS:
        p.stdin.write(k.encode())
        p.stdin.flush()
        time.sleep(0.05)
    p.stdin.close()
    check(p.wait(60) == 0, f"the native recording ended with status {p.returncode}")
    return path


def replay_in_page(b, url, path):
    """Chooses `path` in the page's file input; the status line once the run ends."""
    b.open(url)
    b.wait_for("window.page && page.timings.ready", what="the page to load")
    node = b.call("Runtime.evaluate", expression="document.getElementById('replay-file')")
    b.call("DOM.setFileInputFiles", files=[path], objectId=node["result"]["objectId"])
    # A fresh page says "Choose a program." until a run it starts has ended.
    b.wait_for("page.running() === null && document.getElementById('status').textContent"
               ".includes(' ended with status ')", what=f"the page's replay of {path} to end")
    return status_of(b)


def record_in_page(b, url, downloads):
    """graphdemo through its scenes with keys typed into the page; the file the page
    offers, downloaded."""
    b.open(url)
    b.wait_for("window.page && page.timings.ready", what="the page to load")
    b.evaluate("document.getElementById('run-graphdemo').click()")
    b.wait_for(f"document.getElementById('text').textContent.endsWith({TITLE!r})",
               what="graphdemo's banner")
    b.key(" ")
    b.wait_for("document.getElementById('text').textContent.includes('NOT found')",
               what="graphdemo's missing-font message")
    b.key(" ")
    for n, k in enumerate(KEYS[2:], 1):
        b.wait_for(f"pageTest.frames >= {n * FRAMES_A_SCENE}", what=f"frame {n * FRAMES_A_SCENE}")
        b.key(k)
    b.wait_for("page.running() === null", what="graphdemo to end")
    check(status_of(b) == "graphdemo ended with status 0.", f"the recorded run: {status_of(b)!r}")
    link = b.evaluate("(() => { const a = document.getElementById('replay-download');"
                      " return { hidden: a.hidden, name: a.download, text: a.textContent }; })()")
    check(not link["hidden"] and link["name"] == "graphdemo.replay",
          f"the page offers no download of the run: {link}")
    b.call("Page.setDownloadBehavior", behavior="allow", downloadPath=downloads)
    b.evaluate("document.getElementById('replay-download').click()")
    path = os.path.join(downloads, "graphdemo.replay")
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        if os.path.exists(path) and not any(n.endswith(".crdownload") for n in os.listdir(downloads)):
            break
        time.sleep(0.05)
    check(os.path.exists(path), f"no {path} after the download link was clicked")
    return path


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--page", required=True)
    ap.add_argument("--native-bin", required=True)
    args = ap.parse_args()
    args.page, args.native_bin = os.path.abspath(args.page), os.path.abspath(args.native_bin)
    if not os.access(browser.CHROMIUM, os.X_OK):
        skip(f"no Chromium at {browser.CHROMIUM} (Debian package chromium)")
    for f in ("index.html", "graphdemo.js", "graphdemo.wasm"):
        if not os.path.exists(os.path.join(args.page, f)):
            skip(f"the web page is not built: no {f} in {args.page} (tools/web.sh --build-only)")

    work = tempfile.mkdtemp(prefix="replay-page-test-")
    try:
        native = record_natively(args.native_bin, work)
        with open(native) as f:
            recorded = f.read()
        frames = [line.split()[2] for line in recorded.splitlines() if line.startswith("frame ")]
        check(len(frames) >= 12, f"the native run has {len(frames)} frames, not one a scene")

        changed = os.path.join(work, "changed.replay")
        with open(changed, "w") as f:
            f.write(recorded.replace(f"\nframe 9 {frames[8]}\n", "\nframe 9 0123456789abcdef\n"))
        not_replay = os.path.join(work, "notes.txt")
        with open(not_replay, "w") as f:
            f.write("program graphdemo\n")

        downloads = os.path.join(work, "downloads")
        os.makedirs(downloads)
        with browser.Server(args.page) as server, browser.Chromium() as b:
            b.before_load(HOOKS)
            # At the period's pace, as the page runs by default: what a visitor sees.
            url = server.url("")
            status = replay_in_page(b, url, native)
            check(status == "graphdemo ended with status 0.",
                  f"the native run replayed in the page: {status!r}")

            status = replay_in_page(b, server.url("?speed=host"), changed)
            check(status == "graphdemo ended with status 6 (graphdemo: replay /runs/changed.replay:"
                  f" differs at frame 9: recorded 0123456789abcdef, this run {frames[8]}).",
                  f"a changed frame replayed in the page: {status!r}")
            status = replay_in_page(b, url, not_replay)
            # It names no program on its second line: the page's first program says why.
            check(status == "fontsnatch ended with status 2 (fontsnatch: cannot replay "
                  "/runs/notes.txt: not a replay file).", f"a file that is no replay: {status!r}")

            page_run = record_in_page(b, server.url("?speed=400"), downloads)
            status = replay_in_page(b, server.url("?speed=host"), page_run)
            check(status == "graphdemo ended with status 0.",
                  f"the page's run replayed in the page: {status!r}")
            check(not b.errors, "the console shows errors:\n  " + "\n  ".join(b.errors))

        with open(page_run) as f:
            page_text = f.read()
        check("\nsetting PCSIM_SPEED=400\n" in page_text and "\nend return\n" in page_text,
              "the page's recording lacks its setting or its end")
        hashes = subprocess.run([os.path.join(args.native_bin, "replay_tool"), page_run,
                                 "--hashes", "-"], cwd=work, capture_output=True, text=True,
                                timeout=60)
        check(hashes.returncode == 0 and not hashes.stderr,
              f"replay_tool on the page's run: status {hashes.returncode}, {hashes.stderr!r}")
        expected = [line[len("frame "):] for line in page_text.splitlines()
                    if line.startswith("frame ")]
        check(hashes.stdout.splitlines() == expected and len(expected) >= 12,
              "replay_tool's hashes of the page's run are not the page's")
        print(f"replay page test: passed (native run {len(frames)} frames, "
              f"page run {len(expected)} frames)")
        shutil.rmtree(work, ignore_errors=True)
        return 0
    except (Failure, browser.BrowserError, subprocess.SubprocessError) as e:
        print(f"replay page test: FAILED: {e}")
        print(f"(work files in {work})")
        return 1


if __name__ == "__main__":
    sys.exit(main())
