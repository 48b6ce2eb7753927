#!/bin/bash
# Sixel pictures in xterm as a VT340 on an X server of its own, at 80x25 cells and at a
# size beyond xterm's default largest picture (1000x1000): each photograph shows the
# picture, sharp and in the DAC's own colours; the bytes sent define exactly the frame's
# colours as their palette; graphdemo's first scene is not a black screen.
. "$(dirname "$0")/lib.sh"
DEMO=$1
PROBE=$2
use_private_x xterm xdotool xwd convert script
blank_font
check() { /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/terminal_check.py" "$@"; }

# run NAME GEOMETRY COMMAND: COMMAND in an xterm titled NAME, its bytes kept in NAME.log
# (script passes them on, and the terminal's answers back); its status in NAME.status.
run() {
  local name=$1 geometry=$2
  shift 2
  xterm -ti vt340 -T "$name" $geometry -e sh -c \
    "env -u DISPLAY -u PCSIM_DISPLAY -u PCSIM_TERMINAL script -qfec '$*' $name.log; echo \$? >$name.status" \
    2>>"$SCRATCH/err.txt" &
  XPID=$!
  CLEANUP+=("kill $XPID 2>/dev/null")
}

# photograph NAME WINDOW WHAT: screenshots until terminal_check WHAT accepts one (a few
# refreshes may pass before the picture is whole); kept beside the test when none does.
photograph() {
  local i
  for ((i = 0; i < 100; i++)); do
    screenshot "$2" "$1.png"
    check "$3" "$1.png" 2>"$1.why" && return 0
    sleep 0.1
  done
  cp "$1.png" "${PWD}/../terminal-sixels-$1.png" 2>/dev/null || true
  fail "$1: $(cat "$1.why") (kept as terminal-sixels-$1.png)"
}

for size in "small:-geometry 80x25+0+0" "large:-geometry 120x45+0+0 -fa Monospace -fs 12"; do
  name=${size%%:*}
  run "$name" "${size#*:}" "$PROBE bars"
  wid=$(find_window "$name")
  photograph "$name" "$wid" bars
  if [[ $name == large ]]; then
    IFS=x read -r w h <<<"$(size "$name.png")"
    ((w > 1000 || h > 1000)) || fail "the large xterm is only ${w}x${h}"
  fi
  focus "$wid"
  xdotool key q
  wait_exit "$XPID" 20
  expect_eq "$name probe status" 0 "$(cat "$name.status")"
  check palette "$name.log" 100,0,0 0,100,0 0,0,100 100,100,0 || fail "$name: the palette sent"
done

# graphdemo's sixth scene (filled shapes: the blank font draws no text) in the large xterm.
run demo "-geometry 120x45+0+0 -fa Monospace -fs 12" "$DEMO"
wid=$(find_window demo)
focus "$wid"
until_ok 10 grep -q $'\x1b\\[?1049h' demo.log || true
sleep 0.5
for _ in $(seq 6); do
  xdotool key x
  sleep 0.1
done
photograph scene6 "$wid" scene
for _ in $(seq 7); do
  xdotool key x
  sleep 0.1
done
wait_exit "$XPID" 30
expect_eq "demo status" 0 "$(cat demo.status)"
echo PASS
