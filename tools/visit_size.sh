#!/bin/sh
# What a visitor downloads for one program's page, compressed as a server would (gzip -9):
# each file's size, then the visit's (with -q the visit's alone, named by DIR).
#
#   tools/visit_size.sh [-q] DIR FILE...   (the files of DIR that a visit fetches)
set -eu
. "$(dirname "$0")/usage.sh"
tool_help "$@"
quiet=0
if [ "${1:-}" = -q ]; then quiet=1; shift; fi
tool_no_options "$@"
[ $# -ge 2 ] || tool_reject "a folder and at least one of its files, please"
dir=$1
shift
for f in "$@"; do
  [ -f "$dir/$f" ] || tool_reject "no file $dir/$f"
done
for f in "$@"; do
  printf '%s %s %s\n' "$f" "$(wc -c <"$dir/$f")" "$(gzip -9c "$dir/$f" | wc -c)"
done | awk -v quiet=$quiet -v name="$(basename -- "$dir")" '
  { raw += $2; gz += $3; if (!quiet) printf "   %-16s %7d bytes, %6d with gzip -9\n", $1, $2, $3 }
  END { printf "   %sthe visit: %d bytes, %d with gzip -9\n", quiet ? name ", " : "", raw, gz }'
