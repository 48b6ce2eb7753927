#!/bin/bash
# The window as a monitor: four colour bars from video memory through the DAC, at 4:3,
# letterboxed after a resize; keys from the window as the PC reads them, at a blocking
# read while the window is open.
. "$(dirname "$0")/lib.sh"
PROBE=$1
use_private_x xdotool xwd convert
cd "$SCRATCH"

mkfifo keys
"$PROBE" still <keys >out.txt 2>err.txt &
pid=$!
exec 8>keys
wid=$(find_window pcprobe)
focus "$wid"

shot_until "$wid" bars.png 120 360 255,0,0
expect_eq "window size" 960x720 "$(size bars.png)"
# 320 pixels across 960: each bar is 240 wide; sample the middle of each.
expect_eq "red bar" 255,0,0 "$(pixel bars.png 120 360)"
expect_eq "green bar" 0,255,0 "$(pixel bars.png 360 360)"
expect_eq "blue bar" 0,0,255 "$(pixel bars.png 600 360)"
expect_eq "yellow bar" 255,255,0 "$(pixel bars.png 840 360)"
expect_eq "top left" 255,0,0 "$(pixel bars.png 0 0)"
expect_eq "bottom right" 255,255,0 "$(pixel bars.png 959 719)"

# Wider than 4:3: the picture keeps its aspect, centred between black bars.
xdotool windowmove --sync "$wid" 0 0 2>/dev/null || xdotool windowmove "$wid" 0 0
xdotool windowsize --sync "$wid" 1200 720 2>/dev/null || xdotool windowsize "$wid" 1200 720
shot_until "$wid" wide.png 1079 360 255,255,0
cp bars.png wide.png "${PWD}/.." 2>/dev/null || true
expect_eq "resized window" 1200x720 "$(size wide.png)"
# The picture is 960x720 at x = 120.
expect_eq "left bar" 0,0,0 "$(pixel wide.png 60 360)"
expect_eq "left edge of the picture" 255,0,0 "$(pixel wide.png 120 360)"
expect_eq "right edge of the picture" 255,255,0 "$(pixel wide.png 1079 360)"
expect_eq "right bar" 0,0,0 "$(pixel wide.png 1080 360)"
# Taller than 4:3: bars above and below.
xdotool windowsize --sync "$wid" 800 800 2>/dev/null || xdotool windowsize "$wid" 800 800
shot_until "$wid" tall.png 100 100 255,0,0
expect_eq "tall window" 800x800 "$(size tall.png)"
# The picture is 800x600 at y = 100.
expect_eq "top bar" 0,0,0 "$(pixel tall.png 100 99)"
expect_eq "top of the picture" 255,0,0 "$(pixel tall.png 100 100)"
expect_eq "bottom of the picture" 255,255,0 "$(pixel tall.png 700 699)"
expect_eq "bottom bar" 0,0,0 "$(pixel tall.png 700 700)"

# Waiting for a key with the window open, neither the program nor its window spins.
expect_sleeping "$pid" "key wait with the window open"

# Keys: characters as their codes, keys without one as 0 and the scan code; order kept.
xdotool key --delay 30 a Return Escape BackSpace Tab Up Down Left Right F1 F10 F11 F12 \
  Home End Prior Next Insert Delete ctrl+a shift+a q
wait_exit "$pid" 10
exec 8>&-
expect_eq "status" 0 "$RC"
expected="ready
key 97
key 13
key 27
key 8
key 9
key 0
key 72
key 0
key 80
key 0
key 75
key 0
key 77
key 0
key 59
key 0
key 68
key 0
key 133
key 0
key 134
key 0
key 71
key 0
key 79
key 0
key 73
key 0
key 81
key 0
key 82
key 0
key 83
key 1
key 65
key 113
done"
expect_eq "keys read" "$expected" "$(cat out.txt)"
# Text mode closed the window.
[[ -z "$(xdotool search --onlyvisible --name '^pcprobe$' 2>/dev/null)" ]] || fail "window still open"
echo PASS
