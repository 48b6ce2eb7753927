#!/bin/bash
# graphdemo in a real window: one key on standard input for the banner, then the window
# opens at the switch to mode 13h and takes the keys for the twelve scenes. A terminal
# form asked for while auto opens the window is said to be the terminal display's.
. "$(dirname "$0")/lib.sh"
DEMO=$1
use_private_x xdotool xwd convert
blank_font

printf x | PCSIM_DISPLAY=auto PCSIM_TERMINAL=sixels "$DEMO" >out.txt 2>err.txt &
pid=$!
wid=$(find_window graphdemo)
focus "$wid"
# Into scene 2, whose frames start from a cleared buffer; column 0 and row 0 of a frame
# are never drawn, so the top-left corner of the window shows colour 0: black.
xdotool key x
shot_until "$wid" scene2.png 1 1 0,0,0
cp scene2.png "${PWD}/../graphdemo-window.png" 2>/dev/null || true
expect_eq "window size" 960x720 "$(size scene2.png)"
expect_eq "top left" 0,0,0 "$(pixel scene2.png 1 1)"
kill -0 "$pid" 2>/dev/null || fail "the demo ended early"

for i in $(seq 11); do
  xdotool key x
  sleep 0.05
done
wait_exit "$pid" 20
expect_eq "status" 0 "$RC"
TITLE="Zozuvar Unit v1.0 Demonstration"
expect_eq "banners" $'\n'"$TITLE"$'\n\n'"$TITLE" "$(cat out.txt)"
expect_eq "stderr" "graphdemo: PCSIM_TERMINAL=sixels is not for the window;\
 PCSIM_DISPLAY=terminal draws in the terminal" "$(cat err.txt)"
echo PASS
