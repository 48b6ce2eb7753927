#!/usr/bin/env bash
# check-wide.sh NM OBJECT... - checks the objects of the fast shapes' AVX-512 build
# (graphlib/CMakeLists.txt): every global or weak name they define lies in their own
# namespace, graph::detail::wide, and none runs code of its own at start. A function
# there under a name the plain code shares (an inline helper or a standard template left
# out of line) could be the copy the linker keeps for both, and code run at start runs on
# every processor: either would run AVX-512 instructions where there are none.
set -euo pipefail
nm=${1:?"usage: check-wide.sh NM OBJECT..."}
shift
# (ctest passes the objects as one list, separated by semicolons.)
objects=()
for arg in "$@"; do
  IFS=';' read -ra list <<<"$arg"
  objects+=("${list[@]}")
done
[[ ${#objects[@]} -gt 0 ]] || { echo "check-wide.sh: no objects" >&2; exit 2; }
bad=0
for object in "${objects[@]}"; do
  symbols=$("$nm" -C --defined-only "$object")
  # Global and weak: the upper-case kinds, and u, v, w. (DW.ref.__gxx_personality_v0, the
  # C++ runtime's handler of exceptions, is data, the same in every object.)
  shared=$(awk '$2 ~ /^[A-Zuvw]$/ { $1 = ""; $2 = ""; sub(/^  /, ""); print }' <<<"$symbols" |
           grep -v -e '^graph::detail::wide::' -e '^DW\.ref\.__gxx_personality_v0$' || true)
  # Constructors run at start; the sanitizers' own (gcc's at priority 99, clang's
  # asan.module_ctor) only register the object's globals.
  start=$(grep -E '_GLOBAL__sub_I_' <<<"$symbols" | grep -v '_GLOBAL__sub_I_00099_' || true)
  if [[ -n $shared ]]; then
    echo "$object: defines names outside graph::detail::wide:"
    sed 's/^/  /' <<<"$shared"
    bad=1
  fi
  if [[ -n $start ]]; then
    echo "$object: runs code at start:"
    sed 's/^/  /' <<<"$start"
    bad=1
  fi
done
[[ $bad == 0 ]] && echo "check-wide.sh: ${#objects[@]} objects, every name they share their own"
exit $bad
