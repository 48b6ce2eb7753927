#!/bin/bash
# A recording in progress is finished, whole, however the program ends: the window
# closed (here while the program is paused), SIGTERM, the program's own end; and a crash
# or SIGQUIT leaves no temporary file of it. A capture folder that cannot be used is a
# message, and the run goes on. pcprobe animate changes the DAC every frame, so
# every frame carries a colour table of its own and the red of its bars rises.
. "$(dirname "$0")/lib.sh"
PROBE=$1
XCLOSE=$2
use_private_x xdotool /usr/bin/python3
/usr/bin/python3 -c 'import PIL' 2>/dev/null || skip "python3-pil is not installed"
cd "$SCRATCH"

for how in close sigterm quit; do
  start_probe "$PROBE" animate
  xdotool key ctrl+shift+F5
  sleep 1
  case $how in
    close) xdotool key alt+Pause; sleep 0.3; "$XCLOSE" "$wid"; status=3 ;;
    sigterm) kill -TERM "$pid"; status=143 ;;
    quit) xdotool key q; status=0 ;;
  esac
  end_probe 10
  expect_eq "$how: status" "$status" "$RC"
  gif=$(sed -n 's/.*recording saved as \([^ ]*\) .*/\1/p' err.txt)
  [[ -n "$gif" && -s "$gif" ]] || fail "$how: no recording"
  check rising "$gif" || fail "$how: the recording is not whole"
  leftovers=$(find capture -name '.*' | wc -l)
  expect_eq "$how: temporary files left" 0 "$leftovers"
done
expect_eq "recordings" "capture/pcprobe-0001.gif capture/pcprobe-0002.gif capture/pcprobe-0003.gif" \
  "$(echo capture/*.gif)"

# A capture folder that cannot be used: both keys say so, naming it, and the run goes on.
: >afile
ln -s loop loop
mkdir locked
chmod 600 locked
folders=(afile loop "$(printf 'n%.0s' {1..300})")
((EUID == 0)) || folders+=(locked/capture)  # root enters any folder
for folder in "${folders[@]}"; do
  PCSIM_CAPTURE=$folder start_probe "$PROBE" animate
  xdotool key ctrl+F5 ctrl+shift+F5
  said() { grep -qF "pcprobe: no screenshot: cannot make the capture folder $folder" err.txt &&
    grep -qF "pcprobe: no recording: cannot make the capture folder $folder" err.txt; }
  until_ok 5 said || fail "${folder:0:20}: not said"
  xdotool key q
  end_probe 10
  expect_eq "${folder:0:20}: status" 0 "$RC"
done
chmod 700 locked

# The signals that end the process from their handler (and dump core, which this test
# does not want): no recording, but no temporary file of it left either.
ulimit -c 0
for sig in QUIT SEGV ABRT; do
  # A background job of a script starts with SIGQUIT ignored, which a program keeps.
  start_probe env --default-signal=QUIT "$PROBE" animate
  xdotool key ctrl+shift+F5
  until_ok 5 grep -q 'recording into' err.txt || fail "SIG$sig: no recording started"
  sleep 0.5
  [[ -n "$(find capture -name '.capture-*')" ]] || fail "SIG$sig: no temporary file while recording"
  kill -"$sig" "$pid"
  end_probe 10
  # A sanitizer's handler, there before ours, reports the crash and ends by its own way.
  grep -q 'Sanitizer:DEADLYSIGNAL' err.txt ||
    expect_eq "SIG$sig: status" "$((128 + $(kill -l "$sig")))" "$RC"
  expect_eq "SIG$sig: temporary files left" "" "$(find capture -name '.*')"
done
echo PASS
