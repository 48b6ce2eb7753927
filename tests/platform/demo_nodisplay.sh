#!/bin/bash
# graphdemo with no display: keys piped to standard input, banners on standard output,
# the end of input a clean stop with its own status and message, never a hang.
. "$(dirname "$0")/lib.sh"
DEMO=$1
PROBE=$2
cd "$SCRATCH"
export PCSIM_DISPLAY=none

TITLE="Zozuvar Unit v1.0 Demonstration"
MISSING=$'Font.dat NOT found\nSorry but you will not be able to plot text on screen\nPress any key to continue'

# run KEYS [env...]: runs the demo on the piped keys; sets RC, OUT, ERR.
run() {
  local keys=$1
  shift
  printf '%s' "$keys" | env "$@" "$DEMO" >out.txt 2>err.txt &
  wait_exit $! 30
  OUT=$(cat out.txt)
  ERR=$(cat err.txt)
}

# No font.dat: one key for the banner, one for the font message, one per scene after the first.
rm -f font.dat
run xxxxxxxxxxxxx
expect_eq "status, no font.dat" 0 "$RC"
expect_eq "output, no font.dat" $'\n'"$TITLE"$'\n'"$MISSING"$'\n\n'"$TITLE" "$OUT"
expect_eq "stderr, no font.dat" "" "$ERR"

# Also when no display is named at all, rather than PCSIM_DISPLAY=none; then the frames
# going nowhere is said once, with how to see them (PCSIM_DISPLAY=none asked for it).
run xxxxxxxxxxxxx -u PCSIM_DISPLAY -u DISPLAY -u WAYLAND_DISPLAY
expect_eq "status, no DISPLAY" 0 "$RC"
expect_eq "stderr, no DISPLAY" "graphdemo: the frames are not shown: there is no display (neither\
 DISPLAY nor WAYLAND_DISPLAY is set); run it where a window can be opened (on a desktop, or\
 with DISPLAY naming a running X server), or with standard output a terminal, to see them"\
 "$ERR"

# PCSIM_DISPLAY=window where no window can be opened: status 1 before anything else, and
# the reason.
run x -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER PCSIM_DISPLAY=window
expect_eq "status, window without a display" 1 "$RC"
expect_eq "output, window without a display" "" "$OUT"
expect_eq "stderr, window without a display" "graphdemo: cannot open the window: there is no\
 display (neither DISPLAY nor WAYLAND_DISPLAY is set)" "$ERR"
# (SDL's display libraries keep a block to the end: no leak check of that run.)
run x -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER PCSIM_DISPLAY=window DISPLAY=:7/no-such-display \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
expect_eq "status, window on a display that is not there" 1 "$RC"
# (SDL may print a complaint of its own first.)
[[ "$(tail -n 1 err.txt)" == "graphdemo: cannot open the window: no window can be opened ("?*")" ]] ||
  fail "stderr, window on a display that is not there: [$ERR]"

# The terminal display asked for, with standard output a file: an error, and no escape
# byte in the file.
run x PCSIM_DISPLAY=terminal
expect_eq "status, PCSIM_DISPLAY=terminal to a file" 1 "$RC"
expect_eq "stderr, PCSIM_DISPLAY=terminal to a file" \
  "graphdemo: PCSIM_DISPLAY=terminal, but standard output is not a terminal (or TERM is dumb)" "$ERR"
expect_eq "output, PCSIM_DISPLAY=terminal to a file" "" "$OUT"

# A font file: twelve keys suffice, and the font message is not written.
head -c 32768 /dev/zero >font.dat
run xxxxxxxxxxxx
expect_eq "status, font.dat" 0 "$RC"
expect_eq "output, font.dat" $'\n'"$TITLE"$'\n\n'"$TITLE" "$OUT"

# Too few keys: the hand-over before a later scene finds the input ended.
for keys in "" x xxxxx xxxxxxxxxxx; do
  run "$keys"
  expect_eq "status, ${#keys} keys" 3 "$RC"
  expect_eq "stderr, ${#keys} keys" "graphdemo: keyboard input ended" "$ERR"
  [[ "$OUT" != *"$TITLE"$'\n\n'"$TITLE" ]] || fail "closing banner after ${#keys} keys"
done

# No standard input at all.
"$DEMO" <&- >out.txt 2>err.txt &
wait_exit $! 30
expect_eq "status, stdin closed" 3 "$RC"
expect_eq "stderr, stdin closed" "graphdemo: keyboard input ended" "$(cat err.txt)"
# Waiting for a key that has not come yet, the program sleeps.
mkfifo keys
"$PROBE" text <keys >out.txt 2>err.txt &
pid=$!
exec 8>keys
expect_sleeping "$pid" "key wait"
printf q >&8
wait_exit "$pid" 10
exec 8>&-
expect_eq "status after the key wait" 0 "$RC"

# A program that chooses no backend and calls the platform outside pc::Run: no display,
# said once, and the end of input ends it as pc::Run would, not as an uncaught exception.
printf q | "$PROBE" bare >out.txt 2>err.txt &
wait_exit $! 10
expect_eq "status, bare program" 0 "$RC"
expect_eq "output, bare program" $'ready\nkey 113\ndone' "$(cat out.txt)"
NOTSHOWN="pcprobe: the frames are not shown: no display was chosen (a program calls\
 pc::UseInteractiveBackend() first)"
expect_eq "stderr, bare program" "$NOTSHOWN" "$(cat err.txt)"
"$PROBE" bare </dev/null >out.txt 2>err.txt &
wait_exit $! 10
expect_eq "status, bare program at the end of input" 3 "$RC"
expect_eq "stderr, bare program at the end of input" "$NOTSHOWN"$'\npcprobe: keyboard input ended' \
  "$(cat err.txt)"

# Input the program does not read is left in the pipe for whatever reads it next.
printf 'abq-rest' | { "$PROBE" text >out.txt; cat >rest.txt; }
expect_eq "keys read" $'ready\nkey 97\nkey 98\nkey 113\ndone' "$(cat out.txt)"
expect_eq "input left over" "-rest" "$(cat rest.txt)"
echo PASS
