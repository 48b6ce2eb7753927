#!/bin/bash
# One of the gallery's GIFs made again from its kept run: the recording build of the program
# replays the file to its end (the run ended by itself, every frame as recorded) and the GIF
# it writes is the committed one, byte for byte. A program whose drawing changed fails here
# until its run is recorded anew (cmake --build build --target gallery_replays example_gifs).
#
#   gallery_replay.sh NAME RECORDER REPLAY GIF FONTSNATCH PCVGA_DRV
set -u
name=$1 recorder=$2 replay=$3 gif=$4 fontsnatch=$5 driver=$6
work=$(mktemp -d "$PWD/replay.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $name: $*" >&2
  [[ -s $work/err.txt ]] && head -n 20 "$work/err.txt" >&2
  exit 1
}
unset $(compgen -v PCSIM_) GALLERY_KEYS

[[ $(tail -n 1 "$replay") = "end return" ]] || fail "$replay is not a run that ended by itself"
cp "$driver" "$work/"
(cd "$work" && echo | PCSIM_DISPLAY=none "$fontsnatch" >/dev/null) || fail "no font captured"
status=0
(cd "$work" && GALLERY_GIF="$work/$name.gif" PCSIM_REPLAY="$replay" timeout 60 "$recorder" \
  >"$work/out.txt" 2>"$work/err.txt") || status=$?
[[ $status -eq 0 ]] || fail "replayed: status $status"
[[ ! -s $work/err.txt ]] || fail "replayed: it wrote on standard error"
cmp -s "$work/$name.gif" "$gif" || fail "$gif is not what $replay shows"
echo "ok: $name"
