#!/bin/bash
# The real programs recorded with keys typed as they run, then replayed with no keys at
# all: each replay shows the same frames (checked by the replay itself, frame by frame),
# writes the same lines and ends as the recorded run ended. Then the endings while
# recording (Ctrl-C, SIGTERM, input ended) and a bad replay file given to a program.
# Last, replay_tool on the same files.
#   replay_runs.sh GRAPHDEMO FONTSNATCH SHOW_KEYS PCVGA_DRV REPLAY_TOOL MOVE_WITH_KEYS
. "$(dirname "$0")/lib.sh"
DEMO=$1 SNATCH=$2 SHOW_KEYS=$3 DRIVER=$4 TOOL=$5 MOVE=$6
export PCSIM_DISPLAY=none PCSIM_SPEED=host
unset PCSIM_RECORD PCSIM_REPLAY PCSIM_SEED
blank_font

# type_keys KEY...: each key (printf %b form), a little apart, so frames pass in between.
type_keys() {
  local k
  for k in "$@"; do
    printf '%b' "$k"
    sleep 0.05
  done
}

# record_and_replay NAME STATUS PROGRAM KEY...: records PROGRAM with the keys typed (it must
# end with STATUS), replays it with standard input closed: the replay must end with the
# same status, the same standard output, and no difference found.
record_and_replay() {
  local name=$1 status=$2 program=$3
  shift 3
  rm -f "$name.replay"
  type_keys "$@" | PCSIM_RECORD="$name.replay" "$program" >"$name.out" 2>err.txt
  local rc=$?
  expect_eq "$name: recorded run's status" "$status" "$rc"
  [[ "$(tail -n1 "$name.replay")" == "end return" ]] || fail "$name: no end line: $(tail -n1 "$name.replay")"
  PCSIM_REPLAY="$name.replay" "$program" </dev/null >"$name.replayed" 2>err.txt
  rc=$?
  expect_eq "$name: replay's status" "$status" "$rc"
  expect_eq "$name: replay's messages" "" "$(cat err.txt)"
  cmp -s "$name.out" "$name.replayed" || fail "$name: the replay wrote other lines"
  frames=$(grep -c '^frame ' "$name.replay")
}

# graphdemo through the banner, all twelve scenes and the closing banner; the seed is the
# clock's, recorded. (A pipe gives bytes as keys; two-read keys are replay_test's.)
record_and_replay graphdemo 0 "$DEMO" ' ' a b c d e f g h i j k l
((frames >= 12)) || fail "graphdemo: only $frames frames"
[[ $(grep -c '^mode 13' graphdemo.replay) == 1 ]] || fail "graphdemo: one switch to graphics expected"

# fontsnatch to its end: the driver draws the font, font.dat is written, a key ends it.
# The replay starts as the run started, without a font.dat, and writes the same one.
mkdir snatch && cp "$DRIVER" snatch/ && (
  cd snatch || exit 1
  rm -f fontsnatch.replay
  type_keys '\r' | PCSIM_RECORD=fontsnatch.replay "$SNATCH" >recorded.out 2>../err.txt
  expect_eq "fontsnatch: recorded run's status" 0 "$?"
  mv font.dat recorded.dat || fail "fontsnatch wrote no font.dat"
  PCSIM_REPLAY=fontsnatch.replay "$SNATCH" </dev/null >replayed.out 2>../err.txt
  expect_eq "fontsnatch: replay's status" 0 "$?"
  expect_eq "fontsnatch: replay's messages" "" "$(cat ../err.txt)"
  cmp -s recorded.out replayed.out || fail "fontsnatch: the replay wrote other lines"
  cmp -s recorded.dat font.dat || fail "fontsnatch: the replay wrote another font.dat"
  # Where the run's own font.dat is now, the replay is of another font.
  PCSIM_REPLAY=fontsnatch.replay "$SNATCH" </dev/null >/dev/null 2>../err.txt
  expect_eq "fontsnatch: replay with a font.dat" 2 "$?"
  grep -q "it was recorded with no font.dat; here font.dat is [0-9a-f]*\$" ../err.txt ||
    fail "fontsnatch: $(cat ../err.txt)"
) || exit 1

# A library example: keys drawn as colours, Esc or q ends it.
record_and_replay show_keys 0 "$SHOW_KEYS" a '\t' b q
[[ $(grep -c "^key " show_keys.replay) == 4 ]] || fail "show_keys: four keys expected"

# The gallery's example that goes by the clock (the wall clock, with no display): a space,
# then Esc ends it.
record_and_replay move_with_keys 0 "$MOVE" ' ' '\033'
grep -q '^clock ms ' move_with_keys.replay || fail "move_with_keys: no clock recorded"

# ---- Endings while recording: each leaves a replay that replays to where the run ended.

# replays_to_the_end NAME HOW: the replay of NAME.replay ends with status 0 where the
# recorded run ended (HOW), after all its frames.
replays_to_the_end() {
  local name=$1 how=$2 rc
  PCSIM_REPLAY="$name.replay" "$DEMO" </dev/null >/dev/null 2>err.txt
  rc=$?
  local n
  n=$(grep -c '^frame ' "$name.replay")
  expect_eq "$name: replay's status" 0 "$rc"
  expect_eq "$name: replay's message" \
    "graphdemo: replay $name.replay: the recorded run ended here ($how), after $n frames, all as recorded" \
    "$(cat err.txt)"
}

for case in "INT 2 130 interrupted" "TERM 15 143 terminated"; do
  read -r sig number status word <<<"$case"
  rm -f keys "sig$sig.replay"
  mkfifo keys
  PCSIM_RECORD="sig$sig.replay" "$DEMO" <keys >/dev/null 2>err.txt &
  pid=$!
  exec 8>keys
  printf x >&8
  until_ok 10 grep -q '^frame 20 ' "sig$sig.replay" || fail "SIG$sig: no frames recorded"
  kill -s "$sig" "$pid"
  wait_exit "$pid" 10
  exec 8>&-
  expect_eq "status after SIG$sig" "$status" "$RC"
  expect_eq "end line after SIG$sig" "end stop $status $number $word" "$(tail -n1 "sig$sig.replay")"
  replays_to_the_end "sig$sig" "$word"
done

# A signal that dumps core: the end line is written from the handler. (SIGXFSZ: the
# sanitizers take SIGSEGV for their own, and a shell starts background jobs with SIGQUIT
# ignored.)
ulimit -c 0
rm -f keys
mkfifo keys
PCSIM_RECORD=crash.replay "$DEMO" <keys >/dev/null 2>err.txt &
pid=$!
exec 8>keys
printf x >&8
until_ok 10 grep -q '^frame 20 ' crash.replay || fail "SIGXFSZ: no frames recorded"
kill -s XFSZ "$pid"
wait_exit "$pid" 10
exec 8>&-
expect_eq "status after SIGXFSZ" 153 "$RC"
expect_eq "end line after SIGXFSZ" "end fatal" "$(tail -n1 crash.replay)"
replays_to_the_end crash "it was killed by a signal"

printf 'ab' | PCSIM_RECORD=ended.replay "$DEMO" >/dev/null 2>err.txt
expect_eq "status when input ended" 3 "$?"
replays_to_the_end ended "keyboard input ended"

# Recorded at period speed, replayed at host speed (and the other way round is the same check).
rm -f keys
mkfifo keys
PCSIM_SPEED=period PCSIM_RECORD=period.replay "$DEMO" <keys >/dev/null 2>err.txt &
pid=$!
exec 8>keys
printf x >&8
until_ok 10 grep -q '^frame 10 ' period.replay || fail "period: no frames recorded"
kill -s TERM "$pid"
wait_exit "$pid" 10
exec 8>&-
PCSIM_SPEED=host replays_to_the_end period terminated

# ---- A file that cannot be replayed: the program says why and does nothing.
printf 'pcsim-replay 2\nprogram graphdemo\n' >cut.replay
PCSIM_REPLAY=cut.replay "$DEMO" </dev/null >out.txt 2>err.txt
expect_eq "status of a cut replay" 2 "$?"
expect_eq "message of a cut replay" "graphdemo: cannot replay cut.replay: truncated before its version line" "$(cat err.txt)"
expect_eq "output of a cut replay" "" "$(cat out.txt)"
PCSIM_REPLAY=graphdemo.replay "$SHOW_KEYS" </dev/null >out.txt 2>err.txt
expect_eq "status of another program's replay" 2 "$?"
expect_eq "another program's replay" "show_keys: cannot replay graphdemo.replay: it is a replay of graphdemo, not of show_keys" "$(cat err.txt)"
PCSIM_RECORD=graphdemo.replay "$DEMO" </dev/null >out.txt 2>err.txt
expect_eq "status of a recording over a file" 2 "$?"
expect_eq "output of a recording over a file" "" "$(cat out.txt)"

# ---- replay_tool: what the replay showed, with no display.
"$TOOL" graphdemo.replay --hashes hashes.txt --png 3 three.png --gif scene.gif --from 2 --to 6 \
  >out.txt 2>err.txt
expect_eq "replay_tool's status" 0 "$?"
expect_eq "replay_tool's hashes" "$(sed -n 's/^frame //p' graphdemo.replay)" "$(cat hashes.txt)"
expect_eq "replay_tool's PNG" "320x200" "$(/usr/bin/python3 -c 'import sys; from PIL import Image; print("%dx%d" % Image.open(sys.argv[1]).size)' three.png)"
# Frames 2 to 6, unless two of them were the same picture (a GIF holds each once).
gif_frames=$(/usr/bin/python3 -c 'import sys; from PIL import Image; print(Image.open(sys.argv[1]).n_frames)' scene.gif)
((gif_frames >= 1 && gif_frames <= 5)) || fail "replay_tool's GIF has $gif_frames frames"
# Five copies of 14 ms at period speed: the last frame lasts until the next came, not to the
# end of the run.
gif_ms=$(/usr/bin/python3 -c 'import sys; from PIL import Image, ImageSequence; print(sum(f.info["duration"] for f in ImageSequence.Iterator(Image.open(sys.argv[1]))))' scene.gif)
((gif_ms >= 60 && gif_ms <= 80)) || fail "replay_tool's GIF of five frames lasts $gif_ms ms"
sed 's/^frame 3 ................$/frame 3 0123456789abcdef/' graphdemo.replay >changed.replay
"$TOOL" changed.replay --hashes - >out.txt 2>err.txt
expect_eq "replay_tool on a changed frame" 6 "$?"
expect_eq "replay_tool's message" "replay_tool: replay changed.replay: differs at frame 3: recorded 0123456789abcdef, this run $(sed -n 's/^frame 3 //p' graphdemo.replay)" "$(cat err.txt)"
expect_eq "replay_tool's hashes up to the difference" 3 "$(wc -l <out.txt)"
"$TOOL" show_keys.replay >out.txt 2>err.txt
expect_eq "replay_tool on a program it does not hold" 2 "$?"
expect_eq "replay_tool's message" "replay_tool: show_keys.replay is a replay of show_keys; this tool replays graphdemo and fontsnatch" "$(cat err.txt)"
echo PASS
