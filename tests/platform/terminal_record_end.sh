#!/bin/bash
# A recording in progress in the terminal is finished, whole, however the program ends:
# its own end (by its return after text mode, or by an exception while the recording
# goes on), Ctrl-C, SIGTERM, its input ended (the terminal gone); and SIGQUIT, which ends
# the process from its handler, leaves no temporary file of it. pcprobe animate changes
# the DAC every frame, so the red of its bars rises from frame to frame.
. "$(dirname "$0")/lib.sh"
PROBE=$1
have tmux || skip "tmux is not installed"
have setsid || skip "setsid is not installed"
/usr/bin/python3 -c 'import PIL' 2>/dev/null || skip "python3-pil is not installed"
blank_font
export TMUX_TMPDIR=$SCRATCH
unset TMUX
run=0

# start HOW: the probe in a pane of a tmux server of its own, recording; its process id in
# $SCRATCH/pid. For "ended" it runs in a session of its own, so that the pane's end is no
# hang-up signal to it but the end of its input; its status goes to $SCRATCH/status.
start() {
  run=$((run + 1))
  rm -f pid status err.txt
  T=(tmux -L "record-$run" -f /dev/null)
  CLEANUP+=("${T[*]} kill-server 2>/dev/null")
  # The shell around the probe writes its status, also when Ctrl-C reaches both: a shell
  # that catches SIGINT goes on after its command, which gets it as it comes.
  cat >run.sh <<EOF
trap : INT
sh -c 'echo \$\$ >$SCRATCH/pid; exec env --default-signal=QUIT -u DISPLAY -u PCSIM_DISPLAY \\
  PCSIM_TERMINAL=symbols PCSIM_CAPTURE=$SCRATCH/capture $PROBE animate' 2>$SCRATCH/err.txt
echo \$? >$SCRATCH/status
EOF
  local run="sh $SCRATCH/run.sh"
  [[ $1 == ended ]] && run="setsid -w $run"
  "${T[@]}" new-session -d -x 100 -y 30 "$run; sleep 60" || fail "tmux did not start"
  alternate() { [[ "$("${T[@]}" display -p '#{alternate_on}' 2>/dev/null)" == 1 ]]; }
  until_ok 10 alternate || fail "$1: the probe did not take the alternate screen"
  until_ok 5 [ -s pid ] || fail "$1: no process id"
  pid=$(cat pid)
  "${T[@]}" send-keys C-S-F5
  # The keys are taken when the program looks for one, which it does every frame.
  recording() { [[ -n "$(find capture -name '.capture-*' 2>/dev/null)" ]]; }
  until_ok 10 recording || fail "$1: no recording started: $(cat err.txt)"
  sleep 1
}

# ended STATUS: the probe ended with STATUS within 10 s.
ended() {
  until_ok 10 [ -s status ] || { kill -9 "$pid" 2>/dev/null; fail "$how: the probe did not end"; }
  expect_eq "$how: status" "$1" "$(cat status)"
}

gifs=0
for how in quit throw interrupt sigterm ended; do
  start "$how"
  case $how in
    quit) "${T[@]}" send-keys q; ended 0 ;;
    throw) "${T[@]}" send-keys '#'; ended 70 ;;
    interrupt) "${T[@]}" send-keys C-c; ended 130 ;;
    sigterm) kill -TERM "$pid"; ended 143 ;;
    ended) "${T[@]}" kill-server; ended 3 ;;
  esac
  gifs=$((gifs + 1))
  gif=$(sed -n 's/.*recording saved as \([^ ]*\) .*/\1/p' err.txt)
  expect_eq "$how: the recording's name" "$SCRATCH/capture/pcprobe-$(printf %04d $gifs).gif" "$gif"
  check rising "$gif" >/dev/null || fail "$how: the recording is not whole"
  expect_eq "$how: temporary files left" "" "$(find capture -name '.*')"
  "${T[@]}" kill-server 2>/dev/null
done

# SIGQUIT ends the process from its handler: no recording, and no temporary file of it.
ulimit -c 0
how=quit-signal
start "$how"
kill -QUIT "$pid"
ended 131
expect_eq "$how: temporary files left" "" "$(find capture -name '.*')"
expect_eq "recordings" "$gifs" "$(find capture -name '*.gif' | wc -l)"
echo PASS
