# lib.sh - helpers for the process tests of the platform: run the real binaries, wait
# for them with a deadline, and give window tests an X server of their own.
# Sourced by the test scripts; status 77 means "skipped".

set -u

fail() {
  echo "FAIL: $*" >&2
  if [[ -s "$SCRATCH/err.txt" ]]; then
    echo "--- standard error of the program:" >&2
    head -n 40 "$SCRATCH/err.txt" >&2
  fi
  exit 1
}
skip() { echo "SKIP: $*"; exit 77; }
have() { command -v "$1" >/dev/null 2>&1; }

SCRATCH=$(mktemp -d "${PWD}/run.XXXXXX")
CLEANUP=()
cleanup() {
  local i
  for ((i = ${#CLEANUP[@]} - 1; i >= 0; i--)); do eval "${CLEANUP[i]}" || true; done
  rm -rf "$SCRATCH"
}
trap cleanup EXIT

# wait_exit PID SECONDS: sets RC to the process's exit status; a failure when it is still
# running after SECONDS (it is then killed, so a hang shows as a failure, not a stuck test).
wait_exit() {
  local pid=$1 limit=$2 waited=0
  while kill -0 "$pid" 2>/dev/null; do
    if ((waited >= limit * 10)); then
      kill -9 "$pid" 2>/dev/null
      wait "$pid" 2>/dev/null
      fail "process $pid still running after ${limit}s"
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  RC=0
  wait "$pid" || RC=$?
}

# until_ok SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds; false after SECONDS.
until_ok() {
  local limit=$1 i
  shift
  for ((i = 0; i < limit * 10; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# blank_font: the tests run in the scratch directory, with a font.dat of blank glyphs
# there (its contents do not matter to them, only that the program finds one).
blank_font() {
  cd "$SCRATCH" || fail "no scratch directory"
  head -c 32768 /dev/zero >font.dat
}

# expect_eq WHAT EXPECTED ACTUAL
expect_eq() {
  [[ "$2" == "$3" ]] || fail "$1: expected [$2], got [$3]"
}

# An X server for this test alone, so that parallel tests do not steal each other's
# keyboard focus; its process id in XVFB_PID. Falls back to $DISPLAY when Xvfb is not
# installed (XVFB_PID is then empty).
use_private_x() {
  XVFB_PID=
  for tool in "$@"; do have "$tool" || skip "$tool is not installed"; done
  if have Xvfb; then
    local fdfile="$SCRATCH/displayfd"
    : >"$fdfile"
    # -noreset: when its last client goes (xdotool between two looks, SDL's probe of
    # the display before it opens its own), a server resets, and a program connecting
    # meanwhile, more likely on a busy machine, is refused.
    Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp -noreset 9>"$fdfile" >/dev/null 2>&1 &
    local xpid=$!
    XVFB_PID=$xpid
    CLEANUP+=("kill $xpid; wait $xpid 2>/dev/null")
    local i
    for ((i = 0; i < 100; i++)); do
      [[ -s "$fdfile" ]] && break
      sleep 0.1
    done
    [[ -s "$fdfile" ]] || fail "Xvfb did not start"
    export DISPLAY=":$(head -n1 "$fdfile")"
  elif [[ -z "${DISPLAY:-}" ]]; then
    skip "neither Xvfb nor a display"
  fi
  unset WAYLAND_DISPLAY
  export PCSIM_DISPLAY=window
  # A window brings the GL driver, whose run-time generated code leaks a little where the
  # leak checker cannot even name the module; our own code is leak-checked by the other tests.
  export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
}

# use_window_manager: openbox on the private X server, once it manages windows (its
# check window on the root); its process id in WM_PID.
use_window_manager() {
  have openbox || skip "openbox is not installed"
  have xprop || skip "xprop is not installed"
  openbox >/dev/null 2>&1 &
  WM_PID=$!
  CLEANUP+=("kill $WM_PID; wait $WM_PID 2>/dev/null")
  wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
  until_ok 10 wm_running || fail "openbox did not start"
}

# find_window NAME: the id of the visible window of that program (its title is the name,
# then the speed and more after " - "; waits up to 20 s), once it is the same for a while.
# Asked again and again rather than with --sync: xdotool ends with an X error when a
# window it looks at goes away meanwhile (SDL makes and drops windows of its own while it
# opens one).
find_window() {
  local id again i
  for ((i = 0; i < 100; i++)); do
    id=$(xdotool search --onlyvisible --name "^$1( - .*)?\$" 2>/dev/null | head -n1)
    if [[ -n "$id" ]]; then
      # SDL may make the window again for the renderer it picks: the one that stays.
      sleep 0.2
      again=$(xdotool search --onlyvisible --name "^$1( - .*)?\$" 2>/dev/null | head -n1)
      [[ "$again" == "$id" ]] && break
      id=
    fi
    sleep 0.2
  done
  [[ -n "$id" ]] || fail "no window named $1 appeared"
  echo "$id"
}

# focus WINDOW: keyboard focus to the window (there is no window manager to do it).
focus() { xdotool windowfocus --sync "$1" >/dev/null 2>&1 || xdotool windowfocus "$1"; }

# screenshot WINDOW FILE.png (WINDOW "root": the whole screen)
screenshot() {
  local which=(-id "$1")
  [[ $1 == root ]] && which=(-root)
  xwd -silent "${which[@]}" | convert xwd:- "$2" || fail "screenshot of window $1 failed"
}

# pixel FILE.png X Y: "r,g,b" in 0..255
pixel() {
  convert "$1" -format '%[fx:int(255*p{'"$2"','"$3"'}.r+0.5)],%[fx:int(255*p{'"$2"','"$3"'}.g+0.5)],%[fx:int(255*p{'"$2"','"$3"'}.b+0.5)]' info:
}

# size FILE.png: "WxH"
size() { convert "$1" -format '%wx%h' info:; }

# shot_until WINDOW FILE.png X Y RGB: takes screenshots until pixel (X, Y) shows RGB (the
# window may need a few refreshes after opening or resizing); gives up after 5 s and
# leaves the last screenshot in FILE.png either way.
shot_until() {
  local i
  for ((i = 0; i < 50; i++)); do
    screenshot "$1" "$2"
    [[ "$(pixel "$2" "$3" "$4")" == "$5" ]] && return 0
    sleep 0.1
  done
}

# expect_sleeping PID WHAT: every thread of the process is asleep most of the time while
# it waits (a busy spin would be found running in nearly every sample).
expect_sleeping() {
  local pid=$1 what=$2 i task
  declare -A running=()
  for ((i = 0; i < 20; i++)); do
    for task in /proc/"$pid"/task/*; do
      [[ "$(awk '{print $3}' "$task/stat" 2>/dev/null)" == R ]] &&
        running[$task]=$((${running[$task]:-0} + 1))
    done
    sleep 0.05
  done
  for task in "${!running[@]}"; do
    ((running[$task] <= 10)) ||
      fail "$what: thread $(cat "$task/comm" 2>/dev/null) ran in ${running[$task]} of 20 samples"
  done
}

# check ARGS...: the captures read back by Debian's Python imaging library.
check() { /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/capture_check.py" "$@"; }

# ctrl_f5: a screenshot of the focused window; echoes the raw file's name from the program's message
# (standard error in $SCRATCH/err.txt), waiting up to 5 s for it.
ctrl_f5() {
  local before i line
  before=$(grep -c 'screenshot saved as' "$SCRATCH/err.txt")
  xdotool key ctrl+F5
  for ((i = 0; i < 50; i++)); do
    line=$(grep 'screenshot saved as' "$SCRATCH/err.txt" | sed -n "$((before + 1))p")
    [[ -n "$line" ]] && { echo "${line##* as }"; return 0; }
    sleep 0.1
  done
  fail "no screenshot after Ctrl+F5"
}

# title WINDOW
title() { xdotool getwindowname "$1"; }

# start_probe PROGRAM ARGS...: pcprobe with its keys from a pipe held open on fd 8 and its
# output in out.txt and err.txt; sets pid and wid (its window, focused).
start_probe() {
  rm -f "$SCRATCH/keys"
  mkfifo "$SCRATCH/keys"
  "$@" <"$SCRATCH/keys" >"$SCRATCH/out.txt" 2>"$SCRATCH/err.txt" &
  pid=$!
  exec 8>"$SCRATCH/keys"
  wid=$(find_window pcprobe)
  focus "$wid"
}
# end_probe SECONDS: waits for it to end (RC) and closes its keys.
end_probe() {
  wait_exit "$pid" "$1"
  exec 8>&-
}
