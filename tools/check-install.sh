#!/bin/sh
# Installs the project into a temporary prefix, builds the program in examples/ against
# it as an outside project would (find_package(graphlib)), runs it and checks that it
# wrote a PNG. Exits non-zero at the first failure.
#
#   tools/check-install.sh [keep-dir]    (a given directory is used and kept)
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -gt 0 ]; then
  work=$1
  mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
jobs=$(nproc 2>/dev/null || echo 2)

echo "== configure, build and install into $work/prefix"
cmake -S "$root" -B "$work/build" -DGRAPH_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/build" -j "$jobs" >/dev/null
cmake --install "$work/build" --prefix "$work/prefix" >/dev/null

echo "== build examples/ against the installed package"
cmake -S "$root/examples" -B "$work/example" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/example" -j "$jobs" >/dev/null

echo "== run it"
picture="$work/picture.png"
(cd "$work" && "$work/example/draw_picture" "$picture")
# A PNG starts with the bytes 89 50 4E 47 0D 0A 1A 0A.
signature=$(od -An -tx1 -N8 "$picture" | tr -d ' \n')
if [ "$signature" != "89504e470d0a1a0a" ]; then
  echo "check-install: $picture is not a PNG" >&2
  exit 1
fi
echo "check-install: ok"
