#!/bin/bash
# The window under a window manager (openbox): Alt+Enter takes the whole screen at 4:3
# with black bars and the pointer hidden, and gives it back; PCSIM_SCALE=integer draws
# every row of the picture the same number of window rows, where fit cannot; a
# screenshot of the 640x480 screen.
. "$(dirname "$0")/lib.sh"
PROBE=$1
use_private_x xdotool xwd convert openbox /usr/bin/python3
/usr/bin/python3 -c 'import PIL' 2>/dev/null || skip "python3-pil is not installed"
cd "$SCRATCH"
openbox >/dev/null 2>&1 &
wm=$!
CLEANUP+=("kill $wm; wait $wm 2>/dev/null")
sleep 0.5

# geometry WINDOW: "WxH" of the window as the X server has it.
geometry() { xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: //p'; }
is_geometry() { [[ "$(geometry "$wid")" == "$1" ]]; }
start() {
  start_probe "$PROBE" "$@"
  xdotool windowactivate --sync "$wid" 2>/dev/null || true  # the window manager's focus
  sleep 0.3
}
finish() {
  xdotool key q
  end_probe 10
  expect_eq "$1: status" 0 "$RC"
}

start bars
expect_eq "window" 960x720 "$(geometry "$wid")"
xdotool key alt+Return
until_ok 5 is_geometry 1280x1024
expect_eq "fullscreen" 1280x1024 "$(geometry "$wid")"
sleep 0.3
screenshot root full.png
cp full.png "${PWD}/../fullscreen.png" 2>/dev/null || true
# 1280x1024 holds a 1280x960 picture with bars of 32 rows above and below.
expect_eq "top bar" 0,0,0 "$(pixel full.png 640 31)"
expect_eq "top of the picture" 255,0,0 "$(pixel full.png 0 32)"
expect_eq "bottom of the picture" 255,255,0 "$(pixel full.png 1279 991)"
expect_eq "bottom bar" 0,0,0 "$(pixel full.png 640 992)"
xdotool key alt+Return
until_ok 5 is_geometry 960x720
expect_eq "back from fullscreen" 960x720 "$(geometry "$wid")"
finish fullscreen

# 200 rows in 720: fit gives rows of 3 and 4, integer rows of 3.
for scale in fit integer; do
  PCSIM_SCALE=$scale start stripes
  sleep 0.3
  screenshot "$wid" "rows-$scale.png"
  check rows "rows-$scale.png" $scale || fail "$scale scaling"
  finish "$scale"
done

start hires
raw=$(ctrl_f5)
# The window of the 640x480 mode as it is now: under load SDL may still have been making
# it again when start_probe found the first one.
wid=$(find_window pcprobe)
screenshot "$wid" hires.png
check shot "$raw" hires.png || fail "the 640x480 screenshot is not what the window shows"
finish hires

# Started fullscreen by the setting.
PCSIM_FULLSCREEN=yes start bars
until_ok 5 is_geometry 1280x1024
expect_eq "started fullscreen" 1280x1024 "$(geometry "$wid")"
finish "started fullscreen"
echo PASS
