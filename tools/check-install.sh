#!/bin/sh
# Installs the project into a temporary prefix and builds the programs in examples/
# against it as outside projects would: with CMake (find_package(graphlib)) and with a
# plain Makefile (pkg-config). Then runs them without a display: draw_picture must write a
# PNG, and show_keys (CMake's and the Makefile's) must read the keys piped to it and end
# cleanly. Exits non-zero at the first failure.
#
#   tools/check-install.sh [keep-dir]    (a given directory is used and kept)
set -eu
. "$(dirname "$0")/usage.sh"
tool_help "$@"
tool_no_options "$@"
[ $# -le 1 ] || tool_reject "unexpected argument $2"

root=$(cd "$(dirname "$0")/.." && pwd)
xvfb=
keep=
if [ $# -gt 0 ]; then
  work=$(mkdir -p "$1" && cd "$1" && pwd)
  keep=yes
else
  work=$(mktemp -d)
fi
cleanup() {
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  if [ -z "$keep" ]; then rm -rf "$work"; fi
}
trap cleanup EXIT
jobs=$(nproc 2>/dev/null || echo 2)
fail() {
  echo "check-install: $*" >&2
  exit 1
}

echo "== configure, build and install into $work/prefix"
cmake -S "$root" -B "$work/build" -DGRAPH_TESTS=OFF -DCMAKE_BUILD_TYPE=Release \
  -DGRAPH_WERROR="${GRAPH_WERROR:-OFF}" >/dev/null
cmake --build "$work/build" -j "$jobs" >/dev/null
cmake --install "$work/build" --prefix "$work/prefix" >/dev/null

# Every installed file carries the package's name.
for f in $(cd "$work/prefix" && find . -type f | sed 's|^\./||'); do
  case $f in
    include/graphlib/*|lib*/libgraphlib*.a|lib*/cmake/graphlib/*|lib*/pkgconfig/graphlib*.pc) ;;
    *) fail "installed file without the package's name: $f" ;;
  esac
done

echo "== build examples/ against the installed package, with CMake"
cmake -S "$root/examples" -B "$work/example" -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DCMAKE_CXX_FLAGS="-Wall -Wextra" >/dev/null
cmake --build "$work/example" -j "$jobs" >/dev/null

echo "== build examples/show_keys with a plain Makefile and pkg-config"
pcdir=$(dirname "$(find "$work/prefix" -name graphlib.pc)")
mkdir -p "$work/make"
(cd "$work/make" && make -s -f "$root/examples/Makefile" PKG_CONFIG_PATH="$pcdir") >/dev/null

echo "== run them without a display"
run=$work/run
mkdir -p "$run"
picture=$run/picture.png
(cd "$run" && "$work/example/draw_picture" "$picture") >/dev/null
# A PNG starts with the bytes 89 50 4E 47 0D 0A 1A 0A.
signature=$(od -An -tx1 -N8 "$picture" | tr -d ' \n')
[ "$signature" = "89504e470d0a1a0a" ] || fail "$picture is not a PNG"

# No font.dat here: the library's message takes the first key, then a, b and q.
expected="Font.dat NOT found
Sorry but you will not be able to plot text on screen
Press any key to continue
key 97
key 98
key 113
show_keys: 3 keys read"
for program in "$work/example/show_keys" "$work/make/show_keys"; do
  status=0
  out=$(cd "$run" && printf 'xabq' | PCSIM_DISPLAY=none "$program" 2>"$run/err.txt") || status=$?
  [ "$status" -eq 0 ] || fail "$program ended with status $status: $(cat "$run/err.txt")"
  [ "$out" = "$expected" ] || fail "$program printed [$out], not [$expected]"
  [ ! -s "$run/err.txt" ] || fail "$program wrote on standard error: $(cat "$run/err.txt")"
  # Keyboard input used up: the platform's own ending, with the program's name.
  status=0
  (cd "$run" && printf 'x' | PCSIM_DISPLAY=none "$program" >/dev/null 2>"$run/err.txt") || status=$?
  [ "$status" -eq 3 ] || fail "$program at the end of input: status $status, not 3"
  [ "$(cat "$run/err.txt")" = "show_keys: keyboard input ended" ] ||
    fail "$program at the end of input said [$(cat "$run/err.txt")]"
done
# And once in a real window, where an X server of its own can be started: the first key
# (the font message's, in text mode) from the pipe, the rest typed into the window.
if command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1; then
  echo "== run show_keys in a window, on an X server of its own"
  : >"$work/displayfd"
  # -noreset: SDL probes the display and lets go before it opens its own connection;
  # a server left without clients resets meanwhile and refuses it.
  Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp -noreset 9>"$work/displayfd" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$work/displayfd" ] && break; sleep 0.1; done
  [ -s "$work/displayfd" ] || fail "Xvfb did not start"
  DISPLAY=":$(head -n1 "$work/displayfd")"
  export DISPLAY
  unset WAYLAND_DISPLAY
  (cd "$run" && printf x | PCSIM_DISPLAY=window timeout 30 "$work/example/show_keys" >out.txt 2>err.txt) &
  pid=$!
  wid=$(timeout 10 xdotool search --sync --onlyvisible --name '^show_keys( |$)' 2>/dev/null | head -n1)
  [ -n "$wid" ] || fail "show_keys opened no window: $(cat "$run/err.txt")"
  xdotool windowfocus --sync "$wid" >/dev/null 2>&1 || xdotool windowfocus "$wid"
  xdotool key a q
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "show_keys in a window ended with status $status: $(cat "$run/err.txt")"
  out=$(cat "$run/out.txt")
  want="Font.dat NOT found
Sorry but you will not be able to plot text on screen
Press any key to continue
key 97
key 113
show_keys: 2 keys read"
  [ "$out" = "$want" ] || fail "show_keys in a window printed [$out]"
else
  echo "== (no Xvfb and xdotool: show_keys is not tried in a window)"
fi
echo "check-install: ok"
