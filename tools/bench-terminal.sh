#!/usr/bin/env bash
# bench-terminal.sh - what the terminal display costs in each form: builds terminal_bench
# (Release) and runs every form into a pseudo-terminal it drains, at a fixed size, for two
# scenes, as fast as the pictures are taken and at the display's own 70 frames a second.
#
#   tools/bench-terminal.sh [SECONDS]     seconds per form and run (default 3)
#
# Settings: BENCH_BUILD (build directory, default build-bench), BENCH_PTY (cells and the
# cell's pixels, default 120x40:10x20), BENCH_SCENES (default "6 2").
set -euo pipefail

. "$(dirname "$0")/usage.sh"
tool_help "$@"
tool_no_options "$@"
(($# <= 1)) || tool_reject "one number of seconds at most"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BENCH_BUILD:-$root/build-bench}"
seconds="${1:-3}"
pty="${BENCH_PTY:-120x40:10x20}"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DGRAPH_SANITIZE=OFF >/dev/null
cmake --build "$build" --target terminal_bench -j 8 >/dev/null
bench="$(find "$build" -name terminal_bench -type f -perm -u+x | head -n1)"
for scene in ${BENCH_SCENES:-6 2}; do
  "$bench" --pty "$pty" --scene "$scene" --seconds "$seconds" all
  "$bench" --pty "$pty" --scene "$scene" --seconds "$seconds" --paced all
done
