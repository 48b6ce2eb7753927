#!/bin/bash
# The terminal display with pixel graphics: xterm as a VT340, which speaks sixel, on an X
# server of its own. Nothing names the form: the display finds sixel graphics in the
# terminal's device attributes. The photograph of the window shows the probe's four bars,
# and the graphdemo run behind it ends with status 0.
. "$(dirname "$0")/lib.sh"
DEMO=$1
PROBE=$2
use_private_x xterm xdotool xwd convert
blank_font

# run NAME COMMAND: COMMAND in an xterm titled NAME; its status lands in NAME.status.
run() {
  xterm -ti vt340 -T "$1" -geometry 80x30+0+0 -e sh -c \
    "env -u DISPLAY -u PCSIM_DISPLAY -u PCSIM_TERMINAL $2; echo \$? >$1.status" 2>>"$SCRATCH/err.txt" &
  XPID=$!
  CLEANUP+=("kill $XPID 2>/dev/null")
}

run bars "$PROBE bars"
wid=$(find_window bars)
# The bars fill the width (the window is wider than 4:3); a quarter each, left to right.
shot_ok() {
  screenshot "$wid" bars.png
  local w h
  IFS=x read -r w h <<<"$(size bars.png)"
  [[ "$(pixel bars.png $((w / 8)) $((h / 2))),$(pixel bars.png $((w * 3 / 8)) $((h / 2)))" == \
     "255,0,0,0,255,0" ]] &&
    [[ "$(pixel bars.png $((w * 5 / 8)) $((h / 2))),$(pixel bars.png $((w * 7 / 8)) $((h / 2)))" == \
       "0,0,255,255,255,0" ]]
}
ok=0
for _ in $(seq 50); do
  shot_ok && { ok=1; break; }
  sleep 0.1
done
cp bars.png "${PWD}/../terminal-xterm-bars.png" 2>/dev/null || true
((ok)) || fail "the photograph does not show the bars in sixel graphics (kept as terminal-xterm-bars.png)"
focus "$wid"
xdotool key q
wait_exit "$XPID" 20
expect_eq "probe status" 0 "$(cat bars.status)"

# graphdemo all the way through, its keys typed into the window.
run demo "$DEMO"
wid=$(find_window demo)
focus "$wid"
sleep 0.5
for _ in $(seq 13); do
  xdotool key x
  sleep 0.1
done
wait_exit "$XPID" 30
expect_eq "demo status" 0 "$(cat demo.status)"
echo PASS
