#!/bin/bash
# Sixel pictures in xterm as a VT340 on an X server of its own, at 80x25 cells and at a
# size beyond xterm's default largest picture (1000x1000): each photograph shows the
# picture, sharp, in the DAC's own colours and centred, on a screen cleared to black
# (nothing left of the lines written before); the user's screen is back after; the bytes
# sent define exactly the frame's colours as their palette; graphdemo's sixth scene is
# not a black screen, with the bars around it black.
. "$(dirname "$0")/lib.sh"
DEMO=$1
PROBE=$2
use_private_x xterm xdotool xwd convert script
blank_font
check() { /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/terminal_check.py" "$@"; }

# run NAME GEOMETRY COMMAND: COMMAND in an xterm titled NAME, after a line of text of
# the terminal's own colours; its bytes kept in NAME.log (script passes them on, and the
# terminal's answers back), its status in NAME.status. The xterm stays open after, with
# what the command left on its screen, until NAME.close is made.
run() {
  local name=$1 geometry=$2
  shift 2
  xterm -ti vt340 -T "$name" $geometry -e sh -c \
    "echo 'A line of the shell before $name, which the picture hides'; \
     env -u DISPLAY -u PCSIM_DISPLAY -u PCSIM_TERMINAL script -qfec '$*' $name.log; \
     echo \$? >$name.status; while [ ! -e $name.close ]; do sleep 0.1; done" \
    2>>"$SCRATCH/err.txt" &
  XPID=$!
  CLEANUP+=("kill $XPID 2>/dev/null")
}

# photograph NAME WINDOW WHAT GRID: screenshots until terminal_check WHAT accepts one (a
# few refreshes may pass before the picture is whole), for up to a minute; the last kept
# beside the test when none does.
photograph() {
  local start=$SECONDS
  until screenshot "$2" "$1.png" && check "$3" "$1.png" "$4" 2>"$1.why"; do
    if ((SECONDS - start > 60)); then
      cp "$1.png" "${PWD}/../terminal-sixels-$1.png" 2>/dev/null || true
      fail "$1: $(cat "$1.why") (kept as terminal-sixels-$1.png)"
    fi
    sleep 0.1
  done
}

# close NAME: the program has ended; the xterm shows the user's screen again, and goes.
close() {
  until_ok 30 test -s "$1.status" || fail "$1: the program did not end"
  expect_eq "$1 status" 0 "$(cat "$1.status")"
  photograph "$1-after" "$wid" restored "$2"
  touch "$1.close"
  wait_exit "$XPID" 20
}

for size in "small:80x25:" "large:120x45:-fa Monospace -fs 12"; do
  IFS=: read -r name grid font <<<"$size"
  run "$name" "-geometry $grid+0+0 $font" "$PROBE bars"
  wid=$(find_window "$name")
  photograph "$name" "$wid" bars "$grid"
  if [[ $name == large ]]; then
    IFS=x read -r w h <<<"$(size "$name.png")"
    ((w > 1000 || h > 1000)) || fail "the large xterm is only ${w}x${h}"
  fi
  focus "$wid"
  xdotool key q
  close "$name" "$grid"
  check palette "$name.log" 100,0,0 0,100,0 0,0,100 100,100,0 || fail "$name: the palette sent"
done

# graphdemo's sixth scene (filled shapes: the blank font draws no text) in the large xterm.
run demo "-geometry 120x45+0+0 -fa Monospace -fs 12" "$DEMO"
wid=$(find_window demo)
focus "$wid"
until_ok 30 grep -q Demonstration demo.log || fail "no banner from graphdemo"
xdotool key x
until_ok 30 grep -q $'\x1b\\[?1049h' demo.log || fail "graphdemo borrowed no screen"
for _ in $(seq 5); do
  xdotool key x
  sleep 0.1
done
photograph scene6 "$wid" scene 120x45
for _ in $(seq 7); do
  xdotool key x
  sleep 0.1
done
close demo 120x45
echo PASS
