#!/usr/bin/env bash
# The whole test suite built with AddressSanitizer + UndefinedBehaviorSanitizer, every
# report fatal (-fno-sanitize-recover=all), in its own build directory.
#   tools/sanitize.sh [build-dir]      (default: build-sanitize)
# The window tests need a display, as in tools/test.sh; without one they skip.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-sanitize}
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B "$dir" -DGRAPH_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dir" -j "$jobs"

export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
asan=abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
# The tests that open a real window (the programs' window backend through SDL) run
# without the leak check: the display libraries SDL loads keep a few small blocks to the
# end, in code without frame pointers whose stacks cannot be told apart from ours.
# Everything else is checked for leaks too.
windows='window_|_window'
ASAN_OPTIONS=${ASAN_OPTIONS:-$asan:detect_leaks=1} \
  ctest --test-dir "$dir" --output-on-failure --parallel "$jobs" -E "$windows"
ASAN_OPTIONS=${ASAN_OPTIONS:-$asan:detect_leaks=0} \
  ctest --test-dir "$dir" --output-on-failure --parallel "$jobs" -R "$windows" --no-tests=ignore
