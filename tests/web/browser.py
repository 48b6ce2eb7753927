"""browser.py - a local static server and a headless Chromium driven through its DevTools
protocol (Debian's python3-websocket), for the tests and the screenshots of the web page.

    with Server(page_dir) as server, Chromium() as browser:
        browser.open(server.url("?speed=host"))
        browser.wait_for("window.page && page.timings.ready !== undefined")

Everything the page logs as an error (console.error, an uncaught exception, a failed
load) is kept in Chromium.errors. Chromium.new_tab() opens another page (a Tab, driven
the same way) in the same browser and profile, so the two share the browser's storage.
"""

import base64
import functools
import http.server
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket

CHROMIUM = os.environ.get("CHROMIUM", "/usr/bin/chromium")


class Server:
    """The page's directory on a free port of 127.0.0.1, as any static server would."""

    def __init__(self, directory):
        handler = functools.partial(_QuietHandler, directory=directory)
        self._httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.port = self._httpd.server_address[1]
        self.bytes_served = 0
        self.requests = []  # every path asked for, in order
        self._httpd.page_server = self
        self._thread = threading.Thread(target=self._httpd.serve_forever, daemon=True)

    def url(self, query=""):
        return f"http://127.0.0.1:{self.port}/{query}"

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._httpd.shutdown()
        self._httpd.server_close()


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def log_message(self, *args):
        pass

    def log_request(self, code="-", size="-"):
        self.server.page_server.requests.append(self.path)

    def copyfile(self, source, outputfile):
        start = source.tell()
        super().copyfile(source, outputfile)
        self.server.page_server.bytes_served += source.tell() - start


class BrowserError(Exception):
    pass


class Tab:
    """One page of the browser, driven through a DevTools connection of its own."""

    def __init__(self, socket_url, timeout):
        self.timeout = timeout
        self.errors = []
        self.events = []
        self._id = 0
        self._ws = websocket.create_connection(socket_url, timeout=timeout,
                                               suppress_origin=True)
        for domain in ("Runtime", "Log", "Page"):
            self.call(domain + ".enable")

    def close(self):
        if getattr(self, "_ws", None):
            try:
                self._ws.close()
            except Exception:
                pass
            self._ws = None

    # ---- The protocol ----

    def call(self, method, **params):
        self._id += 1
        me = self._id
        self._ws.send(json.dumps({"id": me, "method": method, "params": params}))
        while True:
            message = json.loads(self._ws.recv())
            if message.get("id") == me:
                if "error" in message:
                    raise BrowserError(f"{method}: {message['error']}")
                return message.get("result", {})
            self._event(message)

    def _event(self, message):
        method, params = message.get("method"), message.get("params", {})
        self.events.append(message)
        if method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "assert"):
            texts = [a.get("value", a.get("description", "")) for a in params.get("args", [])]
            self.errors.append("console." + params["type"] + ": " + " ".join(map(str, texts)))
        elif method == "Runtime.exceptionThrown":
            d = params.get("exceptionDetails", {})
            self.errors.append("exception: " + d.get("exception", {}).get("description", d.get("text", "")))
        elif method == "Log.entryAdded" and params.get("entry", {}).get("level") == "error":
            e = params["entry"]
            self.errors.append(f"log: {e.get('text')} {e.get('url', '')}")

    def evaluate(self, expression, await_promise=False):
        r = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                      awaitPromise=await_promise)
        if "exceptionDetails" in r:
            d = r["exceptionDetails"]
            raise BrowserError(f"{expression[:80]}: "
                               + d.get("exception", {}).get("description", d.get("text", "")))
        return r["result"].get("value")

    def wait_for(self, expression, timeout=None, what=None):
        """Polls a page expression until it is truthy; answers its value."""
        deadline = time.monotonic() + (timeout or self.timeout)
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                # What the page logged says why, more often than not.
                logged = "".join("\n  " + e for e in self.errors)
                raise BrowserError(f"timed out waiting for {what or expression}"
                                   + (f"; the page logged:{logged}" if logged else ""))
            time.sleep(0.02)

    def before_load(self, script):
        self.call("Page.addScriptToEvaluateOnNewDocument", source=script)

    def open(self, url):
        self.call("Page.navigate", url=url)

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    # ---- Keys, as typed on a keyboard ----

    # KeyboardEvent.key -> (code, Windows key code, text typed)
    _NAMED = {"Enter": ("Enter", 13, "\r"), "Escape": ("Escape", 27, ""),
              "ArrowUp": ("ArrowUp", 38, ""), "ArrowDown": ("ArrowDown", 40, ""),
              "ArrowLeft": ("ArrowLeft", 37, ""), "ArrowRight": ("ArrowRight", 39, ""),
              "Home": ("Home", 36, ""), "End": ("End", 35, ""),
              "Pause": ("Pause", 19, ""),
              **{f"F{n}": (f"F{n}", 111 + n, "") for n in range(1, 13)}}
    ALT, CTRL, SHIFT = 1, 2, 8  # DevTools' modifier bits

    def key(self, key, modifiers=0):
        if key in self._NAMED:
            code, vk, text = self._NAMED[key]
        else:  # one character
            code = "Key" + key.upper() if key.isalpha() else ""
            vk, text = ord(key.upper()), key
        if modifiers & (self.ALT | self.CTRL):
            text = ""  # such a chord types no character
        down = {"type": "keyDown" if text else "rawKeyDown", "key": key, "code": code,
                "windowsVirtualKeyCode": vk, "modifiers": modifiers}
        if text:
            down["text"] = text
        self.call("Input.dispatchKeyEvent", **down)
        self.call("Input.dispatchKeyEvent", type="keyUp", key=key, code=code,
                  windowsVirtualKeyCode=vk, modifiers=modifiers)


class Chromium(Tab):
    """A headless Chromium with a fresh, empty profile, and its first page to drive."""

    def __init__(self, width=1024, height=800, timeout=60):
        self._tabs = []
        self.timeout = timeout
        self._profile = tempfile.mkdtemp(prefix="page-test-profile-")
        args = [CHROMIUM, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--user-data-dir=" + self._profile,
                "--remote-debugging-port=0", f"--window-size={width},{height}", "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # Chromium's sandbox refuses to run as root
        self._log = open(os.path.join(self._profile, "chromium.log"), "wb")
        self._proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=self._log,
                                      stderr=subprocess.STDOUT)
        try:
            Tab.__init__(self, self._page_socket(), timeout)
        except Exception:
            self.close()
            raise

    def _page_socket(self):
        port_file = os.path.join(self._profile, "DevToolsActivePort")
        deadline = time.monotonic() + self.timeout
        while time.monotonic() < deadline:
            if self._proc.poll() is not None:
                raise BrowserError(f"chromium exited with status {self._proc.returncode}")
            if os.path.exists(port_file):
                with open(port_file) as f:
                    port = f.readline().strip()
                if port:
                    self._port = port
                    with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list") as r:
                        for target in json.load(r):
                            if target.get("type") == "page":
                                return target["webSocketDebuggerUrl"]
            time.sleep(0.05)
        raise BrowserError("chromium did not open its DevTools port")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def new_tab(self):
        """Another page of this browser, blank until opened."""
        request = urllib.request.Request(
            f"http://127.0.0.1:{self._port}/json/new?about:blank", method="PUT")
        with urllib.request.urlopen(request) as r:
            tab = Tab(json.load(r)["webSocketDebuggerUrl"], self.timeout)
        self._tabs.append(tab)
        return tab

    def close(self):
        for tab in self._tabs:
            tab.close()
        Tab.close(self)
        if self._proc.poll() is None:
            self._proc.terminate()
            try:
                self._proc.wait(10)
            except subprocess.TimeoutExpired:
                self._proc.kill()
                self._proc.wait()
        self._log.close()
        shutil.rmtree(self._profile, ignore_errors=True)
