#!/usr/bin/env bash
# check-wide.sh NM OBJECT... - checks the objects of the fast shapes' AVX-512 build
# (graphlib/walks.h, "The two builds of the fast shapes"): every global or weak name they
# define lies in their own namespace, graph::detail::wide, and none runs code of its own
# at start. A function there under a name the plain code shares (an inline helper or a
# standard template left out of line) could be the copy the linker keeps for both, and
# code run at start runs on every processor: either would run AVX-512 instructions where
# there are none.
set -euo pipefail
. "$(dirname "$0")/usage.sh"
tool_help "$@"
tool_no_options "$@"
[[ $# -ge 1 ]] || tool_reject "needs NM and the objects"
nm=$1
shift
# (ctest passes the objects as one list, separated by semicolons.)
objects=()
for arg in "$@"; do
  IFS=';' read -ra list <<<"$arg"
  objects+=("${list[@]}")
done
[[ ${#objects[@]} -gt 0 ]] || tool_reject "no objects"
bad=0
for object in "${objects[@]}"; do
  symbols=$("$nm" --defined-only "$object")
  # Global and weak: the upper-case kinds, and u, v, w; by their mangled names, the
  # functions and variables of graph::detail::wide start _ZN or _ZNK 5graph6detail4wide.
  # Data the same in every object is no matter: the pointer to the C++ runtime's handler
  # of exceptions, and the type descriptions (_ZTI, _ZTS) of functions that clang's
  # UndefinedBehaviorSanitizer checks calls with; and the marker gcc's AddressSanitizer
# defines beside each global variable, named after it.
  shared=$(awk '$2 ~ /^[A-Zuvw]$/ { print $3 }' <<<"$symbols" |
           grep -v -E '^((__odr_asan\.)?_ZNK?5graph6detail4wide|_ZTI|_ZTS|DW\.ref\.__gxx_personality_v0$)' || true)
  # Constructors run at start; the sanitizers' own (gcc's at priority 99, clang's
  # asan.module_ctor) only register the object's globals.
  start=$(grep -E '_GLOBAL__sub_I_' <<<"$symbols" | grep -v '_GLOBAL__sub_I_00099_' || true)
  if [[ -n $shared ]]; then
    echo "$object: defines names outside graph::detail::wide:"
    { c++filt <<<"$shared" 2>/dev/null || cat <<<"$shared"; } | sed 's/^/  /'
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
