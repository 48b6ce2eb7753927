#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs them, then prints the table: each workload's
# median time per shape for our library and each peer, our speed-up over the best peer,
# and our time over the floor where the workload has one.
#
#   tools/bench.sh                      all workloads
#   tools/bench.sh 'circle|ellipse'     only workloads whose name matches
#
# Installs what is missing (Debian packages, as tools/test.sh does), including the peers.
# The run goes in rounds: each round times every workload once, its floor, ours and the
# peers one right after the other, so that each round's ratios compare times taken within
# the same few seconds (this machine changes speed in phases of seconds). The table gives
# each time's median and spread over the rounds and each ratio's median and spread over
# the rounds; see bench_table.py for the verdicts.
# Settings: BENCH_BUILD (build directory, default build-bench), BENCH_ROUNDS (rounds,
# default 7), BENCH_MIN_TIME (seconds per benchmark and round, default 0.1), BENCH_CPU
# (the processor the run is pinned to, default the last one this shell may run on;
# "none" lets the scheduler move it).
set -euo pipefail
. "$(dirname "$0")/usage.sh"
tool_help "$@"
tool_no_options "$@"
[[ $# -le 1 ]] || tool_reject "unexpected argument $2"

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ROOT="$root"
. "$root/tools/setup.sh"
# The toolkit's own needs, Google Benchmark, and the two peer libraries.
need_packages build-essential cmake pkg-config python3 libsdl2-dev libx11-dev libpng-dev zlib1g-dev \
  libgif-dev libchafa-dev libsixel-dev \
  libgtest-dev libbenchmark-dev liballegro4-dev libsdl2-gfx-dev
build="${BENCH_BUILD:-$root/build-bench}"
rounds="${BENCH_ROUNDS:-7}"
min_time="${BENCH_MIN_TIME:-0.1}"
cpu="${BENCH_CPU:-$(python3 -c 'import os; print(max(os.sched_getaffinity(0)))')}"
filter="${1:-}"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DGRAPH_SANITIZE=OFF >/dev/null
cmake --build "$build" --target graph_bench -j "$(nproc)" >/dev/null
bench="$build/bin/graph_bench"

pin=()
if [[ $cpu != none ]]; then
  pin=(taskset -c "$cpu")
  where="pinned to processor $cpu"
else
  where="not pinned"
fi

"$bench" --check || echo "warning: a library draws implausible pictures; its times mean little" >&2
json="$build/bench.json"
# The machine's own two benchmarks run with any pattern: they say how steady it was.
"${pin[@]}" "$bench" --rounds="$rounds" --benchmark_filter="^(machine|[^/]*($filter)[^/]*)/" \
  --benchmark_min_time="$min_time" \
  --benchmark_out="$json" --benchmark_out_format=json >/dev/null

model="$(lscpu | sed -n 's/^Model name:[[:space:]]*//p' | head -1)"
family="$(sed -n 's/^cpu family[[:space:]]*:[[:space:]]*//p;' /proc/cpuinfo 2>/dev/null | head -1)"
number="$(sed -n 's/^model[[:space:]]*:[[:space:]]*//p' /proc/cpuinfo 2>/dev/null | head -1)"
[[ -n $family ]] && model="$model (family $family, model $number)"
# The processor's store features that decide our store form, and the form chosen.
features="$(grep -m1 -ow -E 'sse2|avx2|avx512f|avx512bw|erms|fsrm' /proc/cpuinfo 2>/dev/null | sort -u | tr '\n' ' ' || true)"
echo
echo "Machine: ${model:-unknown}, $(nproc --all) cores (${features% }); our long runs stored with $("$bench" --which-stores), fast shapes built for $("$bench" --which-shapes)"
echo "$rounds rounds of ${min_time} s per benchmark, $where; ns per shape"
python3 "$root/tools/bench_table.py" "$json"
