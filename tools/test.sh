#!/bin/bash
# Builds the toolkit with its tests and the web page (tools/web.sh), and runs every test.
# Extra arguments go to ctest (e.g. tools/test.sh -R window). Without a display, an X
# server of its own (Xvfb) is started for the window tests and stopped afterwards.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/tools/setup.sh"
. "$ROOT/tools/usage.sh"
tool_help "$@"

# emscripten and terser (the web page, minified), chromium and python3-websocket (tried in a browser).
need_packages build-essential cmake pkg-config libsdl2-dev libx11-dev libpng-dev zlib1g-dev \
  libgif-dev libchafa-dev libsixel-dev libgtest-dev libbenchmark-dev xvfb xdotool x11-apps imagemagick \
  python3 python3-pil openbox bsdutils emscripten terser chromium python3-websocket tmux xterm
build "$ROOT/build" -DGRAPH_TESTS=ON
"$ROOT/tools/web.sh" --build-only

if [[ -z "${DISPLAY:-}" ]]; then
  displayfd=$(mktemp)
  # -noreset: a server without clients resets, refusing whoever connects meanwhile.
  Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp -noreset 9>"$displayfd" >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -f "$displayfd"' EXIT
  for _ in $(seq 100); do [[ -s $displayfd ]] && break; sleep 0.1; done
  [[ -s $displayfd ]] || { echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(head -n1 "$displayfd")"
fi

ctest --test-dir "$ROOT/build" --output-on-failure --parallel "$(nproc)" "$@"
