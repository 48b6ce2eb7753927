#!/bin/bash
# Builds the web page (graphdemo and fontsnatch as WebAssembly, with Debian's emscripten)
# into build-web/ and serves it on 127.0.0.1, printing the address.
#
#   tools/web.sh                the page at http://127.0.0.1:PORT/ until Ctrl-C
#   tools/web.sh --build-only   build only (tools/test.sh does this before its tests)
#   tools/web.sh --install DIR  build, then install the web build into DIR: the libraries
#                               for WebAssembly, find_package(graphlib) with
#                               graphlib_add_program, the font and the page's files
#
# Settings: WEB_PORT (default 8000, or a free port when 8000 is taken). The page is static
# files only (build-web/page/); any static file server can host it.
set -euo pipefail
. "$(dirname "$0")/usage.sh"
tool_help "$@"
case "${1:-}" in "" | --build-only) ;; -*) tool_reject "unknown option $1" ;; *) tool_reject "unexpected argument $1" ;; esac
[[ $# -le 1 ]] || tool_reject "unexpected argument $2"
ROOT=$(cd "$(dirname "$0")/.." && pwd)
mode=serve
case ${1:-} in
  "") ;;
  --help|-h) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
  --build-only) mode=build ;;
  --install)
    [[ $# -eq 2 ]] || { echo "usage: tools/web.sh [--build-only | --install DIR]" >&2; exit 2; }
    mode=install
    prefix=$(mkdir -p "$2" && cd "$2" && pwd) ;;
  *) echo "tools/web.sh: unknown option $1" >&2
     echo "usage: tools/web.sh [--build-only | --install DIR]" >&2; exit 2 ;;
esac
. "$ROOT/tools/setup.sh"

need_packages cmake emscripten terser python3

# Debian's emscripten runs its JavaScript optimiser under node, which finds the acorn
# parser only in Debian's module folder when it is told where that is.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
# Build-time tools (the driver file's mkdriver) run as WebAssembly under node. Node 18 to
# 20 offer fetch, which this emscripten's loader takes for a browser's unless it is off.
node=$(command -v node)
emulator=$node
if "$node" --no-experimental-fetch -e 0 2>/dev/null; then emulator="$node;--no-experimental-fetch"; fi

emcmake cmake -S "$ROOT" -B "$ROOT/build-web" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator" >/dev/null
cmake --build "$ROOT/build-web" --parallel "$(nproc)"
page="$ROOT/build-web/page"
[[ $mode == build ]] && exit 0
if [[ $mode == install ]]; then
  cmake --install "$ROOT/build-web" --prefix "$prefix" >/dev/null
  echo "The web build is installed in $prefix: emcmake cmake -DCMAKE_PREFIX_PATH=$prefix ..."
  exit 0
fi

port=${WEB_PORT:-8000}
if ! python3 -c "import socket,sys; s=socket.socket(); s.bind(('127.0.0.1', $port))" 2>/dev/null; then
  port=$(python3 -c "import socket; s=socket.socket(); s.bind(('127.0.0.1', 0)); print(s.getsockname()[1])")
fi
echo "The page: http://127.0.0.1:$port/  (files in $page; Ctrl-C stops the server)"
exec python3 -m http.server --bind 127.0.0.1 --directory "$page" "$port"
