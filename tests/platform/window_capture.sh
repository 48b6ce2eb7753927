#!/bin/bash
# graphdemo's window with the display's own keys, in scene 3 (one more pixel each frame,
# so the number of lit pixels counts the frames): Ctrl+F5 screenshots that equal what the
# window shows, Ctrl+F11/Ctrl+F12 and Alt+F12 held change the frames per second, Alt+Pause
# stops and resumes them, Ctrl+Shift+F5 twice records a GIF of the frames shown. None of
# these keys reaches the program: the scenes still end one key each.
. "$(dirname "$0")/lib.sh"
DEMO=$1
use_private_x xdotool xwd convert /usr/bin/python3
/usr/bin/python3 -c 'import PIL' 2>/dev/null || skip "python3-pil is not installed"
blank_font
now() { date +%s.%N; }

printf x | "$DEMO" >out.txt 2>err.txt &
pid=$!
CLEANUP+=("kill $pid 2>/dev/null")
wid=$(find_window graphdemo)
focus "$wid"
xdotool key x x  # scene 3
sleep 0.5
[[ "$(title "$wid")" == "graphdemo - 100%" ]] || fail "title: $(title "$wid")"

# rate: new pixels per second over about 1.5 s.
rate() {
  local a b ta tb
  ta=$(now); a=$(ctrl_f5)
  sleep 1.5
  tb=$(now); b=$(ctrl_f5)
  echo "$(check count "$b") $(check count "$a") $ta $tb" | awk '{ printf "%d", ($1 - $2) / ($4 - $3) }'
}

# Paused: the picture stands still, the window goes on (a resize is drawn), and a
# screenshot is what the window shows, pixel for pixel.
xdotool key alt+Pause
sleep 0.3
[[ "$(title "$wid")" == "graphdemo - 100% - paused" ]] || fail "paused title: $(title "$wid")"
a=$(ctrl_f5)
xdotool windowsize --sync "$wid" 1000 700 2>/dev/null || xdotool windowsize "$wid" 1000 700
sleep 1
b=$(ctrl_f5)
noted() { [[ "$(title "$wid")" == *"screenshot saved"* ]]; }
until_ok 1 noted || fail "no note in the title: $(title "$wid")"
expect_eq "paused: lit pixels" "$(check count "$a")" "$(check count "$b")"
xdotool windowsize --sync "$wid" 960 720 2>/dev/null || xdotool windowsize "$wid" 960 720
sleep 0.5
screenshot "$wid" window.png
expect_eq "window size" 960x720 "$(size window.png)"
check shot "$b" window.png || fail "the screenshot is not what the window shows"
cp "$b" "${b%.png}-4x3.png" window.png "${PWD}/.." 2>/dev/null || true
xdotool key alt+Pause
sleep 0.5
lit=$(check count "$(ctrl_f5)")
((lit > $(check count "$b"))) || fail "no frames after the pause ended"

# Recording: two seconds, stopped while paused so the last frame is known.
start=$(now)
xdotool key ctrl+shift+F5
sleep 0.3
[[ "$(title "$wid")" == *" - REC"* ]] || fail "recording title: $(title "$wid")"
sleep 1.7
xdotool key alt+Pause
sleep 0.3
xdotool key ctrl+shift+F5
stop=$(now)
last=$(ctrl_f5)
xdotool key alt+Pause
until_ok 5 grep -q 'recording saved as' err.txt
gif=$(sed -n 's/.*recording saved as \([^ ]*\) .*/\1/p' err.txt)
[[ -s "$gif" ]] || fail "no recording"
cp "$gif" "${PWD}/../recording.gif" 2>/dev/null || true
check accumulating "$gif" "$(awk -v a="$start" -v b="$stop" 'BEGIN { print b - a }')" "$last" ||
  fail "the recording is not the frames shown"

# Speed: 100%, two steps slower (50%), four faster (200%), back to 100%, Alt+F12 held.
r100=$(rate)
xdotool key ctrl+F11 ctrl+F11
[[ "$(title "$wid")" == "graphdemo - 50%"* ]] || fail "title at 50%: $(title "$wid")"
r50=$(rate)
xdotool key ctrl+F12 ctrl+F12 ctrl+F12 ctrl+F12
r200=$(rate)
xdotool key ctrl+F11 ctrl+F11
echo "frames per second: 50% $r50, 100% $r100, 200% $r200"
((r100 > 20)) || fail "only $r100 frames a second at 100%"
((r50 * 10 < r100 * 8)) || fail "50% ($r50) is not slower than 100% ($r100)"
((r200 * 10 > r100 * 13)) || fail "200% ($r200) is not faster than 100% ($r100)"
a=$(ctrl_f5)
ta=$(now)
xdotool keydown alt+F12
sleep 0.5
[[ "$(title "$wid")" == "graphdemo - host speed"* ]] || fail "fast-forward title: $(title "$wid")"
xdotool keyup alt+F12
tb=$(now)
sleep 0.2
[[ "$(title "$wid")" == "graphdemo - 100%"* ]] || fail "title after fast-forward: $(title "$wid")"
b=$(ctrl_f5)
rff=$(awk -v n="$(check count "$b")" -v m="$(check count "$a")" -v a="$ta" -v b="$tb" \
  'BEGIN { printf "%d", (n - m) / (b - a) }')
echo "frames per second with Alt+F12 held: at least $rff"
((rff > 3 * r100)) || fail "Alt+F12 held ($rff) is not faster than 100% ($r100)"

# Scenes 3 to 11 end with nine keys and the program is still there; the tenth ends it.
for i in $(seq 9); do
  xdotool key x
  sleep 0.05
done
sleep 0.3
kill -0 "$pid" 2>/dev/null || fail "the program ended early: a display key reached it"
xdotool key x
wait_exit "$pid" 20
expect_eq "status" 0 "$RC"
shots=$(grep -c '^graphdemo: screenshot saved as capture/graphdemo-[0-9]*\.png$' err.txt)
expect_eq "screenshot lines" "$(ls capture/graphdemo-????.png | wc -l)" "$shots"
echo PASS
