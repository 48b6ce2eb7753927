#!/bin/bash
# Makes the README's four animated scenes (sceneNN-<name>.gif, four seconds each at period
# speed) from the graphdemo run kept in docs/replays/scenes.replay, every frame checked.
#   scene_gifs.sh REPLAY_TOOL FONT_DAT REPLAY OUT_DIR
# FONT_DAT is the font the run read (fontsnatch's capture from the built driver). Scene K
# starts at the frame after the K-th key (the first is the title's); cmake --build build
# --target scene_animations runs this into docs/.
set -euo pipefail
. "$(dirname "$0")/usage.sh"
tool_help "$@"
tool_no_options "$@"
[[ $# -eq 4 ]] || tool_reject "four arguments: REPLAY_TOOL FONT_DAT REPLAY OUT_DIR"
tool=$(realpath "$1") font=$(realpath "$2") replay=$(realpath "$3")
mkdir -p "$4"
out=$(realpath "$4")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$font" "$work/font.dat"
cd "$work"

# 285 copies of 14 ms: four seconds.
frames=285
mapfile -t keys < <(sed -n 's/^key \([0-9]*\) .*/\1/p' "$replay")
for scene in "01 rotating-words" "02 travelling-title" "06 filled-rectangles" \
  "12 filled-ellipses"; do
  read -r number name <<<"$scene"
  first=$((keys[10#$number - 1] + 1))
  gif=$out/scene$number-$name.gif
  "$tool" "$replay" --gif "$gif" --from "$first" --to $((first + frames - 1))
  echo "$gif"
done
