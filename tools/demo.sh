#!/bin/bash
# Builds the toolkit in build-demo/ (without the tests: tools/test.sh builds and runs them
# in build/, so neither leaves the other's results stale) and runs the demonstration in
# build-demo/bin, next to the graphics driver file pcvga.drv. The font is captured there
# first (fontsnatch writes font.dat, which the demo reads) when font.dat is missing or
# older than the driver it comes from.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/tools/setup.sh"
. "$ROOT/tools/usage.sh"
tool_help "$@"
[[ $# -eq 0 ]] || tool_reject "unexpected argument $1 (it takes none)"

need_packages build-essential cmake pkg-config libsdl2-dev libx11-dev libpng-dev zlib1g-dev \
  libgif-dev libchafa-dev libsixel-dev
build "$ROOT/build-demo" -DGRAPH_TESTS=OFF

cd "$ROOT/build-demo/bin"
if [[ -x fontsnatch ]] &&
   { [[ ! -e font.dat ]] || { [[ -e pcvga.drv ]] && [[ pcvga.drv -nt font.dat ]]; }; }; then
  ./fontsnatch || echo "fontsnatch ended with status $?; the demo runs without its font" >&2
fi
exec ./graphdemo
