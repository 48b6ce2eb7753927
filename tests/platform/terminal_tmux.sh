#!/bin/bash
# The terminal display in a pane of tmux: graphdemo through all twelve scenes with keys
# typed into the pane, the frames seen in the pane's cells, a resize and a Ctrl-Z drawn
# anew, and the pane and the terminal's modes as they were after the run, also after
# Ctrl-C, SIGTERM and SIGHUP. With standard output a pipe, not one escape byte.
. "$(dirname "$0")/lib.sh"
DEMO=$1
PROBE=$2
CELLS=$3
have tmux || skip "tmux is not installed"
blank_font
TITLE="Zozuvar Unit v1.0 Demonstration"

# A tmux server of this test's own, its socket in the scratch directory.
export TMUX_TMPDIR=$SCRATCH
unset TMUX
T=(tmux -L pane -f /dev/null)
CLEANUP+=("${T[*]} kill-server 2>/dev/null")
"${T[@]}" -u new-session -d -x 100 -y 40 \
  "env -u DISPLAY -u WAYLAND_DISPLAY -u PCSIM_DISPLAY -u PCSIM_TERMINAL PS1='$ ' bash --norc --noprofile -i" ||
  fail "tmux did not start"

# type TEXT: a command line into the pane.
type() { "${T[@]}" send-keys -l "$1" && "${T[@]}" send-keys Enter; }
keys() { "${T[@]}" send-keys "$@"; }
pane() { "${T[@]}" capture-pane -p "$@"; }
shows() { pane | grep -qF -- "$1"; }
shows_line() { pane | grep -qxF -- "$1"; }
# fresh NAME: a cleared pane with one line of the shell's own, to be found after the run.
fresh() {
  type "clear; echo mark-$1"
  until_ok 10 shows_line "mark-$1" || fail "the shell did not run the command before $1"
}
alternate() { [[ "$("${T[@]}" display -p '#{alternate_on}')" == "$1" ]]; }
cells() { pane -e -N | "$CELLS"; }
# coloured: the pane shows at least 20 cells of some colour other than black.
coloured() { (($(cells | tr -cd 'RGBYWc' | wc -c) >= 20)); }

until_ok 10 shows '$' || fail "no shell prompt in the pane"
type "stty -a >before.txt"
until_ok 10 [ -s before.txt ] || fail "the shell did not run stty"

# after_run STATUS WHAT: the run ended with STATUS; the shell's screen is back with the
# earlier lines and the closing banner; the cursor shows; the modes are as before.
after_run() {
  until_ok 20 shows "status=$1" || { pane >pane.txt; fail "$2: no status=$1; the pane: $(cat pane.txt)"; }
  alternate 0 || fail "$2: the pane is still on the alternate screen"
  [[ "$("${T[@]}" display -p '#{cursor_flag}')" == 1 ]] || fail "$2: the cursor is hidden"
  shows_line "mark-$2" || fail "$2: the shell's earlier lines are gone: $(pane)"
  type "stty -a >after.txt; echo mark-stty-$2"
  until_ok 10 shows_line "mark-stty-$2" || fail "$2: the shell did not come back"
  cmp -s before.txt after.txt || fail "$2: terminal modes changed: $(diff before.txt after.txt; pane)"
}

# ---- The whole run, key by key ----
fresh whole
type "$DEMO; echo status=\$?"
until_ok 10 shows "$TITLE" || fail "no opening banner"
keys x
until_ok 10 alternate 1 || fail "the demo did not take the alternate screen"
keys x  # into scene 2: a filled rectangle behind the title
until_ok 10 coloured || { cells >cells.txt; fail "no coloured cells in scene 2: $(head -40 cells.txt)"; }
# A lone Esc is a key; F1 and Up read twice (0 and their scan code), so each ends two
# scenes: 13 reads in all.
for k in Escape F1 Up Home x x x x; do
  keys "$k"
  sleep 0.2
done
after_run 0 whole
pane | grep -qzF "$DEMO; echo status=\$?"$'\n'$'\n'"$TITLE"$'\n'$'\n'"$TITLE"$'\n'"status=0" ||
  fail "the closing banner is not in the pane after the run: $(pane)"

# ---- Ends by signal during a scene ----
# The program ends as the signal ends it, so a shell stops the rest of a command line:
# its status is asked for once the shell is back.
prompt_back() { [[ "$(pane | grep -v '^$' | tail -n1)" == '$' ]]; }
for case in "C-c 130 interrupted" "TERM 143 terminated" "HUP 129 hung up"; do
  read -r how status word <<<"$case"
  fresh "$how"
  type "sh -c 'echo \$\$ >demo.pid; exec $DEMO'"
  until_ok 10 shows "$TITLE" || fail "$how: no opening banner"
  keys x x x  # into scene 3
  until_ok 10 alternate 1 || fail "$how: no alternate screen"
  sleep 0.5
  if [[ $how == C-c ]]; then keys C-c; else kill -s "$how" "$(cat demo.pid)"; fi
  until_ok 10 shows_line "graphdemo: $word" || fail "$how: no message; the pane: $(pane)"
  until_ok 10 prompt_back || fail "$how: the shell did not come back; the pane: $(pane)"
  type 'echo status=$?'
  after_run "$status" "$how"
done

# ---- The picture where it belongs, and again after a resize ----
fresh probe
# (Its status is asked for after it ended: Ctrl-Z below would end the command line.)
type "PCSIM_TERMINAL=symbols $PROBE bars"
until_ok 10 alternate 1 || fail "the probe did not take the alternate screen"
# bars ROW LEFT WIDTH: the pane's row ROW (1-based) shows the four bars left to right
# (cells of two colours at their borders aside), LEFT cells from the left and WIDTH cells
# wide (one either way: the picture is scaled), black beside them.
bars() {
  local r lead picture
  r=$(cells | sed -n "$1p")
  lead=${r%%[!K]*}
  picture=$(tr -d 'K' <<<"$r")
  [[ "$(tr -d '?' <<<"$r" | tr -s 'KRGBY')" =~ ^K?RGBYK?$ ]] &&
    ((${#lead} >= $2 - 1 && ${#lead} <= $2 + 1 && ${#picture} >= $3 - 1 && ${#picture} <= $3 + 1))
}
# 100x40 cells of the usual 1:2: the 4:3 picture is the pane's whole width.
until_ok 10 bars 20 0 100 || fail "bars at 100x40: $(cells | sed -n 20p)"
"${T[@]}" resize-window -x 120 -y 30
# 120x30: 80 cells wide, centred between black bars of 20 cells.
until_ok 10 bars 20 20 80 || fail "bars after the resize to 120x30: $(cells | sed -n 20p)"
"${T[@]}" resize-window -x 100 -y 40
until_ok 10 bars 20 0 100 || fail "bars after the resize back to 100x40: $(cells | sed -n 20p)"
# Ctrl-Z gives the shell its screen; fg takes it again and draws it whole.
keys C-z
until_ok 10 alternate 0 || fail "Ctrl-Z: the screen was not given back"
until_ok 10 shows "Stopped" || fail "Ctrl-Z: the program did not stop: $(pane)"
type fg
until_ok 10 alternate 1 || fail "fg: the screen was not taken again"
until_ok 10 bars 20 0 100 || fail "bars after fg: $(cells | sed -n 20p)"
keys q
until_ok 10 shows_line done || fail "the probe did not end: $(pane)"
until_ok 10 prompt_back || fail "the shell did not come back after the probe: $(pane)"
type 'echo status=$?'
after_run 0 "probe"

# ---- Standard output a pipe: the frames go nowhere, not one escape byte ----
fresh pipe
type "$DEMO | cat >piped.txt; echo status=\$?"
until_ok 10 [ -s piped.txt ] || fail "nothing came through the pipe"
for k in x x x x x x x x x x x x x; do keys "$k"; done
after_run 0 "pipe"
! grep -q $'\e' piped.txt || fail "escape bytes in the pipe: $(od -c piped.txt | head)"
expect_eq "piped output" $'\n'"$TITLE"$'\n\n'"$TITLE" "$(cat piped.txt)"
echo PASS
