#!/bin/bash
# Ending graphdemo from the window during a scene: closing the window (status 3),
# Ctrl-C typed into it and SIGINT (status 130). Each ends the program promptly, also
# when the X server has stopped answering (stopped by SIGSTOP) at the start or during a
# scene: the first SIGINT ends the run (a recording under way is dropped).
. "$(dirname "$0")/lib.sh"
DEMO=$1
XCLOSE=$2
use_private_x xdotool
blank_font

for how in close ctrl-c sigint; do
  printf x | "$DEMO" >out.txt 2>err.txt &
  pid=$!
  wid=$(find_window graphdemo)
  focus "$wid"
  sleep 0.3
  kill -0 "$pid" 2>/dev/null || fail "$how: the demo ended by itself"
  case $how in
    close) "$XCLOSE" "$wid"; status=3; message="graphdemo: window closed" ;;
    ctrl-c) xdotool key ctrl+c; status=130; message="graphdemo: interrupted" ;;
    sigint) kill -INT "$pid"; status=130; message="graphdemo: interrupted" ;;
  esac
  wait_exit "$pid" 3
  expect_eq "$how: status" "$status" "$RC"
  expect_eq "$how: stderr" "$message" "$(cat err.txt)"
done

[[ -n $XVFB_PID ]] || skip "no X server of our own to stop"
CLEANUP+=("kill -CONT $XVFB_PID")
# A recording under way cannot be finished then: it is dropped, said so, and leaves no
# temporary file.
for when in start scene recording; do
  rm -rf capture
  printf x | "$DEMO" >out.txt 2>err.txt &
  pid=$!
  said="graphdemo: interrupted"
  if [[ $when != start ]]; then
    wid=$(find_window graphdemo)
    focus "$wid"
    sleep 0.3
  fi
  if [[ $when == recording ]]; then
    xdotool key ctrl+shift+F5
    until_ok 5 grep -q 'recording into' err.txt || fail "no recording started"
    said=$'graphdemo: recording into capture\ngraphdemo: the display does not answer: the captures under way are lost\n'$said
  fi
  kill -STOP "$XVFB_PID"
  sleep 1  # the window's start-up, or its drawing, waits for the server by now
  kill -0 "$pid" 2>/dev/null || fail "frozen at the $when: the demo ended by itself"
  kill -INT "$pid"
  wait_exit "$pid" 5
  kill -CONT "$XVFB_PID"
  expect_eq "frozen at the $when: status" 130 "$RC"
  expect_eq "frozen at the $when: stderr" "$said" "$(cat err.txt)"
  [[ ! -d capture ]] || expect_eq "frozen at the $when: files left" "" "$(ls -A capture)"
done
echo PASS
