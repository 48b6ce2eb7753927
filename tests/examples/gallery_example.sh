#!/bin/bash
# One example of the gallery, run to its end without a display, twice:
#   1. as a user builds it (the interactive platform), with no display and keys piped to
#      it: a key it skips, then Esc; it must end with status 0 and nothing on standard
#      error, with and without a font.dat beside it (without one, the library's message
#      takes the first key);
#   2. as the gallery records it (tools/gallery_record.cpp): the scripted keys of its
#      recording; it must end by itself (status 0, not the end of input) and write a GIF
#      of more than ten frames. (RECORDER "-": a program that has no recording.)
#
#   gallery_example.sh NAME EXAMPLE RECORDER 'KEYS' FONTSNATCH PCVGA_DRV [PIPED_LINE RECORDED_LINE]
# (the lines the program writes at its end in each run, when it writes one)
set -u
name=$1 example=$2 recorder=$3 keys=$4 fontsnatch=$5 driver=$6 expected=${7-} recorded=${8-}
work=$(mktemp -d "$PWD/run.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $name: $*" >&2
  [[ -s $work/err.txt ]] && head -n 20 "$work/err.txt" >&2
  exit 1
}

mkdir "$work/font" "$work/nofont"
cp "$driver" "$work/font/"
(cd "$work/font" && echo | PCSIM_DISPLAY=none "$fontsnatch" >/dev/null) || fail "no font captured"

for dir in font nofont; do
  status=0
  out=$(cd "$work/$dir" && printf 'x\033' | PCSIM_DISPLAY=none PCSIM_SPEED=host timeout 60 \
    "$example" 2>"$work/err.txt") || status=$?
  if [[ $dir = nofont ]]; then
    want="Font.dat NOT found
Sorry but you will not be able to plot text on screen
Press any key to continue"
  else
    want=
  fi
  if [[ -n $expected ]]; then want=${want:+$want$'\n'}$expected; fi
  [[ $status -eq 0 ]] || fail "with keys piped ($dir): status $status"
  [[ ! -s $work/err.txt ]] || fail "with keys piped ($dir): it wrote on standard error"
  [[ $out = "$want" ]] || fail "with keys piped ($dir): it printed [$out], not [$want]"
done

if [[ $recorder = - ]]; then
  echo "ok: $name"
  exit 0
fi
status=0
(cd "$work/font" && GALLERY_GIF="$work/$name.gif" GALLERY_KEYS="$keys" timeout 60 "$recorder" \
  >"$work/out.txt" 2>"$work/err.txt") || status=$?
[[ $status -eq 0 ]] || fail "recorded run: status $status (its keys must end it with Esc)"
[[ ! -s $work/err.txt ]] || fail "recorded run: it wrote on standard error"
[[ -s $work/$name.gif ]] || fail "recorded run: no GIF"
[[ $(head -c 6 "$work/$name.gif") = GIF89a ]] || fail "recorded run: not a GIF"
[[ $(cat "$work/out.txt") = "$recorded" ]] || fail "recorded run: it printed [$(cat "$work/out.txt")], not [$recorded]"
frames=$(identify "$work/$name.gif" | wc -l) || fail "recorded run: the GIF does not read"
[[ $frames -gt 10 ]] || fail "recorded run: the GIF has $frames frames"
echo "ok: $name"
