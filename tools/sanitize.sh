#!/usr/bin/env bash
# The whole test suite built with AddressSanitizer + UndefinedBehaviorSanitizer, every
# report fatal (-fno-sanitize-recover=all), in its own build directory.
#   tools/sanitize.sh [--compiler gcc|clang] [build-dir] [ctest args...]
# The compiler defaults to gcc (g++); the build directory to build-sanitize, or
# build-sanitize-clang for clang (one directory per compiler). Further arguments go to
# ctest. The window tests need a display, as in tools/test.sh; without one they skip.
set -euo pipefail
. "$(dirname "$0")/usage.sh"
tool_help "$@"
cd "$(dirname "$0")/.."
compiler=gcc
if [[ "${1:-}" == --compiler ]]; then
  [[ $# -ge 2 ]] || tool_reject "--compiler needs gcc or clang"
  compiler=$2
  shift 2
elif [[ "${1:-}" == --compiler=* ]]; then
  compiler=${1#--compiler=}
  shift
fi
case $compiler in
  gcc) cxx=g++ dir=build-sanitize ;;
  clang) cxx=clang++ dir=build-sanitize-clang ;;
  *) tool_reject "unknown compiler $compiler (gcc or clang)" ;;
esac
if [[ $# -gt 0 && "$1" != -* ]]; then
  dir=$1
  shift
fi
jobs=$(nproc 2>/dev/null || echo 2)

ROOT=$(pwd)
. tools/setup.sh
[[ $compiler == clang ]] && need_packages clang libclang-rt-14-dev
CXX=$cxx cmake -S . -B "$dir" -DGRAPH_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGRAPH_WERROR="${GRAPH_WERROR:-OFF}" >/dev/null
cmake --build "$dir" -j "$jobs"

export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
asan=abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
# The tests that open a real window (the programs' window backend through SDL) run
# without the leak check: the display libraries SDL loads keep a few small blocks to the
# end, in code without frame pointers whose stacks cannot be told apart from ours.
# Everything else is checked for leaks too.
windows='window_|_window'
ASAN_OPTIONS=${ASAN_OPTIONS:-$asan:detect_leaks=1} \
  ctest --test-dir "$dir" --output-on-failure --parallel "$jobs" -E "$windows" "$@"
ASAN_OPTIONS=${ASAN_OPTIONS:-$asan:detect_leaks=0} \
  ctest --test-dir "$dir" --output-on-failure --parallel "$jobs" -R "$windows" --no-tests=ignore "$@"
