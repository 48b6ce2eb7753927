#!/bin/bash
# Builds the toolkit and runs the demonstration (in the repository's top directory,
# where it reads font.dat). The font is captured first when it is missing or older than
# the graphics driver it comes from.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/tools/setup.sh"

need_packages build-essential cmake pkg-config libsdl2-dev libpng-dev
build -DGRAPH_TESTS=OFF

cd "$ROOT"
BIN=build/bin
if [[ -x $BIN/fontsnatch ]] &&
   { [[ ! -e font.dat ]] || { [[ -e $BIN/pcvga.drv ]] && [[ $BIN/pcvga.drv -nt font.dat ]]; }; }; then
  "$BIN/fontsnatch"
fi
exec "$BIN/graphdemo"
