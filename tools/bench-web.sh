#!/bin/bash
# The library's own workloads (bench/plain_main.cpp) as WebAssembly under node next to
# the same harness built natively (Release), in turns, three rounds each; per workload
# the fastest round of each side, in ns per item, and WebAssembly's time over native's.
# First both sides must draw the same frame for every workload (graph_bench_plain --check).
#
#   tools/bench-web.sh [seconds-per-repetition]   (default 0.2)
set -euo pipefail
. "$(dirname "$0")/usage.sh"
tool_help "$@"
tool_no_options "$@"
[[ $# -le 1 ]] || tool_reject "unexpected argument $2"
[[ $# -eq 0 ]] || tool_seconds "$1"
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/tools/setup.sh"
need_packages build-essential cmake pkg-config libsdl2-dev libx11-dev libpng-dev zlib1g-dev \
  libgif-dev libchafa-dev libsixel-dev
seconds=${1:-0.2}

"$ROOT/tools/web.sh" --build-only >/dev/null
cmake --build "$ROOT/build-web" --target graph_bench_plain --parallel "$(nproc)" >/dev/null
cmake -S "$ROOT" -B "$ROOT/build-bench" -DCMAKE_BUILD_TYPE=Release -DGRAPH_SANITIZE=OFF >/dev/null
cmake --build "$ROOT/build-bench" --target graph_bench_plain --parallel "$(nproc)" >/dev/null

node=(node)
node --no-experimental-fetch -e 0 2>/dev/null && node+=(--no-experimental-fetch)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$ROOT/build-bench/bin/graph_bench_plain" --check >"$out/check-native"
"${node[@]}" "$ROOT/build-web/bin/graph_bench_plain.js" --check >"$out/check-wasm"
if ! diff "$out/check-native" "$out/check-wasm" >"$out/check-diff"; then
  echo "bench-web.sh: WebAssembly draws other frames than native (checksums, native < > wasm):" >&2
  cat "$out/check-diff" >&2
  exit 1
fi
for round in 1 2 3; do
  "$ROOT/build-bench/bin/graph_bench_plain" "$seconds" >"$out/native-$round"
  "${node[@]}" "$ROOT/build-web/bin/graph_bench_plain.js" "$seconds" >"$out/wasm-$round"
done
echo "node $(node --version), $(nproc) cores; ns per item, fastest of 3 rounds x 7 repetitions"
printf '%-22s %10s %10s %8s\n' workload native wasm ratio
awk '
  FNR == 1 { side = (FILENAME ~ /native/) ? "n" : "w" }
  { if (!(($1, side) in best) || $2 < best[$1, side]) best[$1, side] = $2
    if (!($1 in seen)) { seen[$1] = 1; order[++count] = $1 } }
  END { for (i = 1; i <= count; ++i) { k = order[i]
          printf "%-22s %10.1f %10.1f %7.2fx\n", k, best[k, "n"], best[k, "w"], best[k, "w"] / best[k, "n"] } }
' "$out"/native-[0-9] "$out"/wasm-[0-9]
