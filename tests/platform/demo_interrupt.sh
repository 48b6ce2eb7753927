#!/bin/bash
# Ctrl-C (SIGINT) and SIGTERM while graphdemo runs a scene with no display: it ends at
# once with 128 + the signal and says why on standard error.
. "$(dirname "$0")/lib.sh"
DEMO=$1
export PCSIM_DISPLAY=none
blank_font

for case in "INT 130 interrupted" "TERM 143 terminated"; do
  read -r sig status word <<<"$case"
  # One key for the banner; the pipe stays open, so scene 1 runs until the signal.
  mkfifo keys
  "$DEMO" <keys >out.txt 2>err.txt &
  pid=$!
  exec 8>keys
  printf x >&8
  sleep 0.5
  kill -0 "$pid" 2>/dev/null || fail "the demo ended before the signal"
  kill -s "$sig" "$pid"
  wait_exit "$pid" 5
  exec 8>&-
  rm -f keys
  expect_eq "status after SIG$sig" "$status" "$RC"
  expect_eq "stderr after SIG$sig" "graphdemo: $word" "$(cat err.txt)"
done
echo PASS
