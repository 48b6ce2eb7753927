#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs them, then prints the table: each workload's
# median time per shape for our library and each peer, our speed-up over the best peer,
# and our time over the floor where the workload has one.
#
#   tools/bench.sh                      all workloads
#   tools/bench.sh 'circle|ellipse'     only workloads whose name matches
#
# Installs what is missing (Debian packages, as tools/test.sh does), including the peers.
# The repetitions of all benchmarks are interleaved in random order, so that a burst of
# load on the machine spreads over the libraries instead of striking one of them.
# Settings: BENCH_BUILD (build directory, default build-bench), BENCH_REPS (repetitions,
# default 5), BENCH_MIN_TIME (seconds per repetition, default 0.2).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ROOT="$root"
. "$root/tools/setup.sh"
# The toolkit's own needs, Google Benchmark, and the two peer libraries.
need_packages build-essential cmake pkg-config python3 libsdl2-dev libx11-dev libpng-dev zlib1g-dev \
  libgif-dev libchafa-dev \
  libgtest-dev libbenchmark-dev liballegro4-dev libsdl2-gfx-dev
build="${BENCH_BUILD:-$root/build-bench}"
reps="${BENCH_REPS:-5}"
min_time="${BENCH_MIN_TIME:-0.2}"
filter="${1:-}"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DGRAPH_SANITIZE=OFF >/dev/null
cmake --build "$build" --target graph_bench -j "$(nproc)" >/dev/null
bench="$build/bin/graph_bench"

"$bench" --check || echo "warning: a library draws implausible pictures; its times mean little" >&2
json="$build/bench.json"
"$bench" --benchmark_filter="^[^/]*($filter)[^/]*/" --benchmark_repetitions="$reps" \
  --benchmark_min_time="$min_time" --benchmark_display_aggregates_only=true \
  --benchmark_enable_random_interleaving=true \
  --benchmark_out="$json" --benchmark_out_format=json >/dev/null

model="$(lscpu | sed -n 's/^Model name:[[:space:]]*//p' | head -1)"
family="$(sed -n 's/^cpu family[[:space:]]*:[[:space:]]*//p;' /proc/cpuinfo 2>/dev/null | head -1)"
number="$(sed -n 's/^model[[:space:]]*:[[:space:]]*//p' /proc/cpuinfo 2>/dev/null | head -1)"
[[ -n $family ]] && model="$model (family $family, model $number)"
# The processor's store features that decide our store form, and the form chosen.
features="$(grep -m1 -ow -E 'sse2|avx2|avx512f|avx512bw|erms|fsrm' /proc/cpuinfo 2>/dev/null | sort -u | tr '\n' ' ' || true)"
echo
echo "Machine: ${model:-unknown}, $(nproc) cores (${features% }); our long runs stored with $("$bench" --which-stores)"
echo "Median and spread of $reps runs, ns per shape"
python3 "$root/tools/bench_table.py" "$json"
