#!/bin/bash
# Losing the display under a running program: its X server killed, or its window
# destroyed by another client (with and without a window manager). The run ends in order, at once, with its line on the
# terminal and its status (4: display connection lost; 3: the window is gone, as when it
# is closed), never an abort, and the terminal it was started from gets its modes back.
# A recording under way is saved whole all the same.
. "$(dirname "$0")/lib.sh"
DEMO=$1
SNATCH=$2
DRIVER=$3
have script || skip "script (bsdutils) is not installed"
blank_font
cp "$DRIVER" pcvga.drv
export SHELL=/bin/bash
trap '' PIPE  # a key for a program that ended early fails to be written, and says so

# wait_for FILE TEXT: until the file holds the text (10 s at most).
wait_for() {
  until_ok 10 grep -q -- "$2" "$1" 2>/dev/null && return 0
  fail "$NAME: no \"$2\" in $1: $(cat "$1" 2>/dev/null)"
}

# run_case NAME PROGRAM WHEN HOW STATUS MESSAGE [record] [wm]
#   WHEN: banner (graphdemo's first key wait), scene (scene 1 in the window),
#         keywait (fontsnatch's key wait after the capture)
#   HOW:  kill (the X server) or destroy (xdotool windowclose: XDestroyWindow)
#   record: a recording is started in the window first; it must be saved whole
#   wm: openbox manages the window (it takes the destroyed window's frame down itself)
run_case() {
  NAME=$1
  local prog=$2 when=$3 how=$4 status=$5 message=$6 record=${7:-} wm=${8:-} title
  title=$(basename "$prog")
  use_private_x xdotool
  [[ -z $wm ]] || use_window_manager
  [[ $how != kill || -n $XVFB_PID ]] || skip "no X server of our own to kill"
  rm -rf rc before after out.txt keys.fifo captures
  mkfifo keys.fifo
  export PCSIM_CAPTURE=$SCRATCH/captures
  # The program on a terminal of its own (script's), its keys typed there from the fifo.
  script -qec "stty -g >before; '$prog'; echo \$? >rc; stty -g >after" /dev/null \
    <keys.fifo >out.txt 2>&1 &
  local spid=$!
  exec 8>keys.fifo
  case $when in
    banner) wait_for out.txt Demonstration; sleep 0.5 ;;
    scene) wait_for out.txt Demonstration; sleep 1; printf x >&8 ;;
    keywait) wait_for out.txt "Font Snaching complete"; sleep 0.5 ;;
  esac
  local wid=
  if [[ $when == scene ]]; then
    wid=$(find_window "$title") || fail "$NAME: no window: $(cat out.txt)"
    sleep 0.3
  fi
  if [[ -n $record ]]; then
    focus "$wid"
    xdotool key ctrl+shift+F5
    wait_for out.txt "recording into"
    sleep 0.5
  fi
  [[ -e rc ]] && fail "$NAME: the program ended by itself: $(cat out.txt)"
  local start=$SECONDS
  case $how in
    kill) kill "$XVFB_PID" ;;
    destroy) xdotool windowclose "$wid" ;;
  esac
  until_ok 10 test -s rc
  # The run ends at once; a deadline well above that, for a loaded machine, still tells
  # an ending from a hang.
  ((SECONDS - start <= 5)) || fail "$NAME: ended only after $((SECONDS - start)) s"
  exec 8>&-
  wait_exit "$spid" 10
  [[ -s rc ]] || fail "$NAME: the program did not end: $(cat out.txt)"
  expect_eq "$NAME: status" "$status" "$(cat rc)"
  grep -q -- "$message" out.txt || fail "$NAME: no \"$message\" in: $(cat out.txt)"
  ! grep -q -e "terminate called" -e "XIO" -e "X Error" out.txt || fail "$NAME: $(cat out.txt)"
  expect_eq "$NAME: terminal modes after" "$(cat before)" "$(cat after)"
  if [[ -n $record ]]; then
    wait_for out.txt "recording saved as"
    expect_eq "$NAME: captures" "$title-0001.gif" "$(ls -A captures)"
    expect_eq "$NAME: a GIF" "GIF89a" "$(head -c 6 "captures/$title-0001.gif")"
  fi
}

run_case "graphdemo, X server killed at the banner" "$DEMO" banner kill 4 "graphdemo: display connection lost"
run_case "graphdemo, X server killed during a scene" "$DEMO" scene kill 4 "graphdemo: display connection lost"
run_case "graphdemo, window destroyed during a scene" "$DEMO" scene destroy 3 "graphdemo: window closed"
run_case "graphdemo, X server killed while recording" "$DEMO" scene kill 4 "graphdemo: display connection lost" record
run_case "graphdemo, window destroyed while recording" "$DEMO" scene destroy 3 "graphdemo: window closed" record
run_case "graphdemo, window destroyed under openbox" "$DEMO" scene destroy 3 "graphdemo: window closed" "" wm
run_case "graphdemo, window destroyed under openbox while recording" "$DEMO" scene destroy 3 \
  "graphdemo: window closed" record wm
run_case "fontsnatch, X server killed at its key wait" "$SNATCH" keywait kill 4 "fontsnatch: display connection lost"
echo PASS
