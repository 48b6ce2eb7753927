#!/bin/bash
# The replays kept in tests/replays/, recorded once by one build (g++), replayed by every
# build that runs the tests (the clang build under the sanitizers too): every frame the same
# whatever compiled the toolkit, and the same as when the file was made. graphdemo's was made
# with the blank font these tests use, fontsnatch's with the built driver. When what a
# program draws changes on purpose, or the toolkit's version does, record them anew (then
# drop the setting lines):
#   head -c 32768 /dev/zero >font.dat; (printf ' '; for k in a b c d e f g h i j k l; do
#     sleep 0.03; printf $k; done) | PCSIM_DISPLAY=none PCSIM_SPEED=400 \
#     PCSIM_RECORD=graphdemo.replay build/bin/graphdemo
#   cp build/bin/pcvga.drv .; rm font.dat; printf '\r' | PCSIM_DISPLAY=none \
#     PCSIM_RECORD=fontsnatch.replay build/bin/fontsnatch
# The README's animated scenes are cut from docs/replays/scenes.replay (tools/scene_gifs.sh),
# made with the font fontsnatch captures; made again here, they are the committed GIFs.
#   replay_kept.sh GRAPHDEMO FONTSNATCH PCVGA_DRV REPLAYS_DIR REPLAY_TOOL SOURCE_DIR
. "$(dirname "$0")/lib.sh"
DEMO=$1 SNATCH=$2 DRIVER=$3 KEPT=$4 TOOL=$5 SOURCE=$6
export PCSIM_DISPLAY=none PCSIM_SPEED=host
unset PCSIM_RECORD PCSIM_REPLAY PCSIM_SEED
blank_font

PCSIM_REPLAY="$KEPT/graphdemo.replay" "$DEMO" </dev/null >out.txt 2>err.txt
expect_eq "graphdemo's kept replay: status" 0 "$?"
expect_eq "graphdemo's kept replay: stderr" "" "$(cat err.txt)"
((($(grep -c '^frame ' "$KEPT/graphdemo.replay")) >= 24)) || fail "graphdemo's kept replay is too short"

mkdir snatch && cp "$DRIVER" snatch/ && cd snatch || fail "no directory for fontsnatch"
PCSIM_REPLAY="$KEPT/fontsnatch.replay" "$SNATCH" </dev/null >out.txt 2>../err.txt
expect_eq "fontsnatch's kept replay: status" 0 "$?"
expect_eq "fontsnatch's kept replay: stderr" "" "$(cat ../err.txt)"
expect_eq "fontsnatch's kept replay: font.dat" 32768 "$(stat -c %s font.dat)"

"$SOURCE/tools/scene_gifs.sh" "$TOOL" font.dat "$SOURCE/docs/replays/scenes.replay" gifs \
  >out.txt 2>../err.txt
expect_eq "the README's scenes from their replay: status" 0 "$?"
expect_eq "the README's scenes from their replay: stderr" "" "$(cat ../err.txt)"
expect_eq "the README's scenes from their replay: GIFs" 4 "$(ls gifs | wc -l)"
for gif in gifs/*.gif; do
  cmp -s "$gif" "$SOURCE/docs/$(basename "$gif")" ||
    fail "docs/$(basename "$gif") is not what docs/replays/scenes.replay shows"
done
echo PASS
