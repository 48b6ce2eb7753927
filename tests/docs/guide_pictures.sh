#!/bin/bash
# The guide's pictures as committed are the ones its code blocks draw now: the picture
# tool run on docs/guide.md gives the same files, byte for byte, and no others.
#
#   guide_pictures.sh GUIDE_PICTURES GUIDE.md PICTURES_DIR FONTSNATCH PCVGA_DRV
set -u
tool=$1 guide=$2 committed=$3 fontsnatch=$4 driver=$5
work=$(mktemp -d "$PWD/run.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  echo "(cmake --build build --target guide_pictures draws them again)" >&2
  exit 1
}
cp "$driver" "$work/"
(cd "$work" && echo | PCSIM_DISPLAY=none "$fontsnatch" >/dev/null) || fail "no font captured"
(cd "$work" && "$tool" "$guide" "$work/out" >/dev/null) || fail "the picture tool failed"
for f in "$work"/out/*.png; do
  name=$(basename "$f")
  [[ -f $committed/$name ]] || fail "docs/guide/$name is drawn but not committed"
  cmp -s "$f" "$committed/$name" || fail "docs/guide/$name differs from what its code draws"
done
for f in "$committed"/*.png; do
  [[ -f $work/out/$(basename "$f") ]] || fail "docs/guide/$(basename "$f") is drawn by no code block"
done
echo "ok: $(ls "$work/out" | wc -l) pictures"
