#!/bin/sh
# What a visitor downloads for one program's page, compressed as a server would (gzip -9):
# each file's size, then the visit's.
#
#   tools/visit_size.sh DIR FILE...   (the files of DIR that a visit fetches)
set -eu
dir=$1
shift
for f in "$@"; do
  [ -f "$dir/$f" ] || { echo "visit_size: no $dir/$f" >&2; exit 1; }
  printf '%s %s %s\n' "$f" "$(wc -c <"$dir/$f")" "$(gzip -9c "$dir/$f" | wc -c)"
done | awk '{ raw += $2; gz += $3; printf "   %-16s %7d bytes, %6d with gzip -9\n", $1, $2, $3 }
            END { printf "   the visit: %d bytes, %d with gzip -9\n", raw, gz }'
