#!/bin/bash
# The project's layout and checks: clang-format (.clang-format) over every C++ file in
# git, and clang-tidy (.clang-tidy: bugprone-*, performance-*) over every file the build
# compiles.
#
#   tools/format.sh           formats the tree in place
#   tools/format.sh --check   changes nothing; fails when the formatter would change a
#                             file or clang-tidy finds anything (CI runs this)
#
# clang-tidy reads build/compile_commands.json, so it checks what tools/test.sh built;
# without build/ it configures and builds it first.
set -euo pipefail
. "$(dirname "$0")/usage.sh"
tool_help "$@"
check=
case "${1:-}" in
  "") ;;
  --check) check=yes ;;
  -*) tool_reject "unknown option $1" ;;
  *) tool_reject "unexpected argument $1" ;;
esac
[[ $# -le 1 ]] || tool_reject "unexpected argument $2"
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"
. tools/setup.sh
need_packages clang-format clang-tidy

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
if [[ -z $check ]]; then
  clang-format -i "${sources[@]}"
  echo "format.sh: ${#sources[@]} files formatted"
  exit 0
fi

status=0
if ! clang-format --dry-run -Werror "${sources[@]}"; then
  echo "format.sh: the files above are not formatted; run tools/format.sh" >&2
  status=1
fi

if [[ ! -f build/compile_commands.json ]]; then
  build "$ROOT/build" -DGRAPH_TESTS=ON
fi
# Every compiled file of the tree (not generated ones under build/).
mapfile -t units < <(python3 -c '
import json, sys
root = sys.argv[1]
seen = sorted({e["file"] for e in json.load(open(root + "/build/compile_commands.json"))})
print("\n".join(f for f in seen if f.startswith(root + "/") and "/build" not in f[len(root):]))
' "$ROOT")
if ! run-clang-tidy -quiet -p build -j "$(nproc)" "${units[@]}" >build/clang-tidy.log 2>&1; then
  grep -E 'warning:|error:' build/clang-tidy.log | sort -u >&2 || cat build/clang-tidy.log >&2
  echo "format.sh: clang-tidy found the above (whole log: build/clang-tidy.log)" >&2
  status=1
fi
[[ $status -eq 0 ]] && echo "format.sh: ${#sources[@]} files formatted, ${#units[@]} checked by clang-tidy: clean"
exit $status
