#!/bin/bash
# The display's own keys in a pane of tmux, as xterm-style modified function keys: Ctrl+F5
# saves a screenshot that reads back as the frame shown, Ctrl+Shift+F5 twice a recording,
# Ctrl+F11 and Ctrl+F12 step the speed; none of them reaches the program, whose own F5
# still does. A capture folder that cannot be made is named, and the run goes on. In text
# mode the word of a screenshot comes at once.
. "$(dirname "$0")/lib.sh"
PROBE=$1
have tmux || skip "tmux is not installed"
blank_font
check() { /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/terminal_check.py" "$@"; }
export TMUX_TMPDIR=$SCRATCH
unset TMUX
T=(tmux -L keys -f /dev/null)
CLEANUP+=("${T[*]} kill-server 2>/dev/null")
"${T[@]}" new-session -d -x 100 -y 30 \
  "env -u DISPLAY -u PCSIM_DISPLAY PCSIM_TERMINAL=symbols PCSIM_CAPTURE=$SCRATCH/cap $PROBE bars 2>$SCRATCH/err.txt; echo status=\$?; sleep 60" ||
  fail "tmux did not start"
pane() { "${T[@]}" capture-pane -p; }
pane_has() { pane | grep -qxF -- "$1"; }
alternate() { [[ "$("${T[@]}" display -p '#{alternate_on}')" == 1 ]]; }
until_ok 10 alternate || fail "the probe did not take the alternate screen"

"${T[@]}" send-keys C-F5
until_ok 10 [ -s cap/pcprobe-0001.png ] || fail "Ctrl+F5 saved no screenshot"
until_ok 10 [ -s cap/pcprobe-0001-4x3.png ] || fail "the screenshot has no 4:3 twin"
check frame cap/pcprobe-0001.png || fail "the screenshot is not the frame shown"
"${T[@]}" send-keys C-S-F5
sleep 0.3
"${T[@]}" send-keys C-S-F5
until_ok 10 [ -s cap/pcprobe-0001.gif ] || fail "Ctrl+Shift+F5 twice saved no recording"
"${T[@]}" send-keys C-F11 C-F12 F5 q
until_ok 10 pane_has "status=0" || fail "the probe did not end: $(pane)"
# The program read F5 (0, then its scan code 63) and q, nothing of the display's keys.
keys=$(pane | grep '^key ' | tr '\n' ' ')
expect_eq "keys the program read" "key 0 key 63 key 113 " "$keys"
grep -q "screenshot saved as $SCRATCH/cap/pcprobe-0001.png" err.txt || fail "no word of the screenshot: $(cat err.txt)"
grep -q "recording saved as $SCRATCH/cap/pcprobe-0001.gif" err.txt || fail "no word of the recording: $(cat err.txt)"

# A capture folder that cannot be made (a file in its way): named on standard error, the
# run goes on and ends as before.
# A server of its own: the first one may still be going away.
"${T[@]}" kill-server
T=(tmux -L keys-again -f /dev/null)
CLEANUP+=("${T[*]} kill-server 2>/dev/null")
: >in-the-way
"${T[@]}" new-session -d -x 100 -y 30 \
  "env -u DISPLAY -u PCSIM_DISPLAY PCSIM_TERMINAL=symbols PCSIM_CAPTURE=$SCRATCH/in-the-way $PROBE bars 2>$SCRATCH/err2.txt; echo status=\$?; sleep 60" ||
  fail "tmux did not start again"
until_ok 10 alternate || fail "the probe did not take the alternate screen again"
"${T[@]}" send-keys C-F5 C-S-F5 q
until_ok 10 pane_has "status=0" || fail "the probe did not end after captures that failed: $(pane)"
grep -q "no screenshot: " err2.txt || fail "no word of the screenshot that failed: $(cat err2.txt)"
grep -q "no recording: " err2.txt || fail "no word of the recording that failed: $(cat err2.txt)"

# In text mode the screen is the user's: the word of a screenshot comes at once, while
# the program runs, not at its end.
"${T[@]}" kill-server
T=(tmux -L keys-text -f /dev/null)
CLEANUP+=("${T[*]} kill-server 2>/dev/null")
"${T[@]}" new-session -d -x 100 -y 30 \
  "env -u DISPLAY -u PCSIM_DISPLAY PCSIM_TERMINAL=symbols PCSIM_CAPTURE=$SCRATCH/cap3 $PROBE text 2>$SCRATCH/err3.txt; echo status=\$?; sleep 60" ||
  fail "tmux did not start in text mode"
until_ok 10 pane_has ready || fail "the probe did not start in text mode: $(pane)"
"${T[@]}" send-keys C-F5
said() { grep -qxF "pcprobe: no screenshot: nothing to take a screenshot of in text mode" err3.txt; }
until_ok 10 said || fail "no word of the screenshot in text mode while it runs: $(cat err3.txt)"
"${T[@]}" send-keys q
until_ok 10 pane_has "status=0" || fail "the probe did not end in text mode: $(pane)"
expect_eq "words in text mode" 1 "$(grep -c . err3.txt)"
[[ ! -e cap3 ]] || fail "a capture folder was made for nothing"
echo PASS
