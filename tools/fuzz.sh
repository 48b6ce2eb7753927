#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (fuzzer + AddressSanitizer + UBSan) and runs
# each one for a bounded time, starting from its corpus in fuzz/corpus/<target>/.
#   tools/fuzz.sh [seconds-per-target]   (default 60)
# New inputs that raise coverage go to build-fuzz/corpus/<target>/ (not committed). A
# finding stops the run with its report; its input is copied to fuzz/corpus/<target>/
# as finding-<hash>, where the regression test replays it from then on. Commit it once
# the fault is fixed.
set -uo pipefail
. "$(dirname "$0")/usage.sh"
tool_help "$@"
tool_no_options "$@"
[[ $# -le 1 ]] || tool_reject "unexpected argument $2"
[[ $# -eq 0 ]] || tool_seconds "$1"
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-60}
dir=$root/build-fuzz
jobs=$(nproc 2>/dev/null || echo 2)

# clang and its fuzzer runtime, installed when missing (tools/setup.sh).
if [ -f "$root/tools/setup.sh" ]; then
  ROOT=$root
  . "$root/tools/setup.sh"
  need_packages clang libclang-rt-14-dev xxd
fi

CXX=${FUZZ_CXX:-clang++} cmake -S . -B "$dir" -DGRAPH_FUZZ=ON -DGRAPH_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGRAPH_WERROR="${GRAPH_WERROR:-OFF}" >/dev/null || exit 1
cmake --build "$dir" -j "$jobs" --target library_fuzzer fontfile_fuzzer keys_fuzzer driverfile_fuzzer \
  replay_fuzzer || exit 1

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Per-target limits. The library harness also fails any single call that takes more than
# 100 ms of CPU time (library_fuzzer.cpp); -timeout catches a call that never returns.
# The dictionary holds whole reals worth trying (fuzz/make_seeds.py writes it).
declare -A max_len=([library]=4096 [fontfile]=40000 [keys]=1024 [driverfile]=32768 [replay]=4096)
declare -A timeout=([library]=10 [fontfile]=10 [keys]=10 [driverfile]=10 [replay]=10)
declare -A dict=([library]=$root/fuzz/library.dict [fontfile]= [keys]=$root/fuzz/keys.dict
  [driverfile]= [replay]=$root/fuzz/replay.dict)

status=0
for target in library fontfile keys driverfile replay; do
  seeds=$root/fuzz/corpus/$target
  work=$dir/corpus/$target
  artifacts=$dir/artifacts/$target
  rm -rf "$artifacts"
  mkdir -p "$work" "$artifacts"
  echo "== fuzzing $target for ${seconds}s"
  extra=()
  [ -n "${dict[$target]}" ] && extra+=("-dict=${dict[$target]}")
  "$dir/bin/${target}_fuzzer" "$work" "$seeds" "${extra[@]}" \
    -max_total_time="$seconds" -max_len="${max_len[$target]}" \
    -timeout="${timeout[$target]}" -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts/" -print_final_stats=1
  rc=$?
  if [ $rc -ne 0 ]; then
    status=1
    for f in "$artifacts"/*; do
      [ -f "$f" ] || continue
      sum=$(sha1sum "$f" | cut -c1-40)
      known=
      for s in "$seeds"/*; do
        [ "$(sha1sum "$s" | cut -c1-40)" = "$sum" ] && known=$s
      done
      if [ -n "$known" ]; then
        echo "== $target: the failing input is already in the corpus: ${known#$root/}"
        continue
      fi
      name=finding-${sum:0:16}
      cp "$f" "$seeds/$name"
      echo "== $target: finding kept as fuzz/corpus/$target/$name"
      # CI's clone is thrown away: the log carries the input so it can be added by hand.
      if [ "$(stat -c %s "$f")" -le 4096 ]; then
        echo "== its bytes (xxd -r -p to restore):"
        xxd -p "$f"
      fi
    done
  fi
done
exit $status
