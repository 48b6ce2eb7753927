#!/bin/bash
# graphdemo in a real window under its own X server, with the font that fontsnatch
# captures from the built driver: scene 1 shows blue words on black, scene 6 fills up
# with rectangles. The two screenshots are left beside the test's output.
. "$(dirname "$0")/platform/lib.sh"
DEMO=$1
FONTSNATCH=$2
DRIVER=$3
use_private_x xdotool xwd convert
cd "$SCRATCH"
OUT=${PWD}/..

cp "$DRIVER" pcvga.drv
echo | PCSIM_DISPLAY=none "$FONTSNATCH" >/dev/null || fail "font capture failed"
expect_eq "font.dat size" 32768 "$(stat -c %s font.dat)"

# count FILE RRGGBB: how many pixels have exactly that colour (0 when none).
count() {
  convert "$1" -format %c histogram:info:- |
    awk -v hex="#$2" '$3 == hex { n = $1 + 0 } END { print n + 0 }'
}

printf x | "$DEMO" >out.txt 2>err.txt &
pid=$!
CLEANUP+=("kill $pid 2>/dev/null")
wid=$(find_window graphdemo)
focus "$wid"

# Scene 1: the four words in pure blue, everything else black.
for ((i = 0; i < 50; i++)); do
  screenshot "$wid" scene1.png
  blue=$(count scene1.png 0000FF)
  ((blue > 0)) && break
  sleep 0.1
done
cp scene1.png "$OUT/scene1-window.png"
total=$(convert scene1.png -format '%[fx:w*h]' info:)
((blue > 1000)) || fail "scene 1: $blue blue pixels, expected the four words"
expect_eq "scene 1: only black and blue" "$total" "$((blue + $(count scene1.png 000000)))"

# Five keys end scenes 1 to 5; scene 6 then adds a filled rectangle every frame.
for i in 1 2 3 4 5; do
  xdotool key x
  sleep 0.1
done
# Some 200 filled rectangles cover most of the screen; outlines would leave it mostly black.
# A loaded machine draws fewer of them a second: look again for up to 20 s.
for ((i = 0; i < 40; i++)); do
  sleep 0.5
  screenshot "$wid" scene6.png
  black=$(count scene6.png 000000)
  colours=$(convert scene6.png -format '%k' info:)
  ((black * 5 < total && colours > 20)) && break
done
cp scene6.png "$OUT/scene6-window.png"
((black * 5 < total)) || fail "scene 6: $black of $total pixels still black"
((colours > 20)) || fail "scene 6: only $colours colours"

for i in 6 7 8 9 10 11 12; do
  xdotool key x
  sleep 0.05
done
wait_exit "$pid" 20
expect_eq "status" 0 "$RC"
expect_eq "stderr" "" "$(cat err.txt)"
echo PASS
