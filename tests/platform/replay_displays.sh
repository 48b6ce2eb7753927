#!/bin/bash
# The same run in every display: graphdemo recorded in the window (on an X server of the
# test's own), with keys typed into the window, then replayed with no display, by
# replay_tool, in the window again, and in the terminal display in a tmux pane. Each replay
# checks every frame's hash against the recording as the frame is copied, so a replay that
# ends as recorded showed the same frames. Then the window closed while recording.
#   replay_displays.sh GRAPHDEMO REPLAY_TOOL XCLOSE
. "$(dirname "$0")/lib.sh"
DEMO=$1 TOOL=$2 XCLOSE=$3
use_private_x xdotool
blank_font
unset PCSIM_RECORD PCSIM_REPLAY PCSIM_SEED PCSIM_SPEED

# Recorded at the period's pace, as a person plays it.
printf x | PCSIM_RECORD=window.replay "$DEMO" >recorded.txt 2>err.txt &
pid=$!
wid=$(find_window graphdemo)
focus "$wid"
for i in $(seq 12); do
  sleep 0.15
  xdotool key x
done
wait_exit "$pid" 30
expect_eq "recorded in the window: status" 0 "$RC"
expect_eq "recorded in the window: stderr" "" "$(cat err.txt)"
frames=$(grep -c '^frame ' window.replay)
((frames >= 24)) || fail "only $frames frames recorded in the window"

# replayed DISPLAY: the replay's status and messages in a display, at host speed.
replayed() {
  wait_exit "$pid" 60
  expect_eq "replayed $1: status" 0 "$RC"
  expect_eq "replayed $1: stderr" "" "$(cat err.txt)"
  expect_eq "replayed $1: lines" "$(cat recorded.txt)" "$(cat out.txt)"
}

PCSIM_DISPLAY=none PCSIM_SPEED=host PCSIM_REPLAY=window.replay "$DEMO" </dev/null >out.txt 2>err.txt &
pid=$!
replayed "with no display"

"$TOOL" window.replay --hashes hashes.txt >/dev/null 2>err.txt
expect_eq "replay_tool: status" 0 "$?"
expect_eq "replay_tool: hashes" "$(sed -n 's/^frame //p' window.replay)" "$(cat hashes.txt)"

# In the window again; keys typed into it meanwhile are not the program's.
PCSIM_SPEED=host PCSIM_REPLAY=window.replay "$DEMO" </dev/null >out.txt 2>err.txt &
pid=$!
replayed "in the window"

if have tmux; then
  export TMUX_TMPDIR=$SCRATCH
  unset TMUX
  T=(tmux -L replay -f /dev/null)
  CLEANUP+=("${T[*]} kill-server 2>/dev/null")
  "${T[@]}" -u new-session -d -x 100 -y 40 -c "$SCRATCH" \
    "env -u DISPLAY -u WAYLAND_DISPLAY PCSIM_DISPLAY=terminal PCSIM_SPEED=host PCSIM_REPLAY=window.replay '$DEMO' 2>err.txt; echo \$? >status.txt; sleep 60" ||
    fail "tmux did not start"
  until_ok 60 [ -s status.txt ] || fail "the replay in tmux did not end"
  expect_eq "replayed in the terminal display: status" 0 "$(cat status.txt)"
  expect_eq "replayed in the terminal display: stderr" "" "$(cat err.txt)"
fi

# The window closed while recording: the replay goes to that point and says so.
printf x | PCSIM_RECORD=closed.replay "$DEMO" >/dev/null 2>err.txt &
pid=$!
wid=$(find_window graphdemo)
until_ok 10 grep -q '^frame 10 ' closed.replay || fail "no frames recorded before the close"
"$XCLOSE" "$wid"
wait_exit "$pid" 10
expect_eq "window closed: status" 3 "$RC"
expect_eq "window closed: end line" "end stop 3 0 window closed" "$(tail -n1 closed.replay)"
PCSIM_DISPLAY=none PCSIM_SPEED=host PCSIM_REPLAY=closed.replay "$DEMO" </dev/null >/dev/null 2>err.txt
expect_eq "window closed: replay's status" 0 "$?"
expect_eq "window closed: replay's message" \
  "graphdemo: replay closed.replay: the recorded run ended here (window closed), after $(grep -c '^frame ' closed.replay) frames, all as recorded" \
  "$(cat err.txt)"
echo PASS
