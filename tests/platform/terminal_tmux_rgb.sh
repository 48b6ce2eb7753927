#!/bin/bash
# Inside tmux the symbols take 24-bit colour when tmux's client, the terminal outside, has
# it (the RGB feature), and 256 colours when it has not: the probe's bytes in the pane.
. "$(dirname "$0")/lib.sh"
PROBE=$1
have tmux || skip "tmux is not installed"
have script || skip "script is not installed"
blank_font
export TMUX_TMPDIR=$SCRATCH
unset TMUX

# attach SOCKET: a client of tmux in a pseudo-terminal of its own (TERM=xterm-256color),
# its output drained until the server ends.
attach() {
  TERM=xterm-256color /usr/bin/python3 -c '
import os, sys
pid, fd = os.forkpty()
if pid == 0:
    os.execvp("tmux", ["tmux", "-L", sys.argv[1], "attach"])
try:
    while os.read(fd, 65536):
        pass
except OSError:
    pass
' "$1" &
  CLEANUP+=("kill $! 2>/dev/null")
}

attached() { (($("${T[@]}" list-clients 2>/dev/null | wc -l) >= 1)); }

for case in "plain:" "rgb:set -as terminal-features 'xterm-256color:RGB'"; do
  name=${case%%:*}
  echo "${case#*:}" >"$name.conf"
  T=(tmux -L "$name" -f "$SCRATCH/$name.conf")
  CLEANUP+=("${T[*]} kill-server 2>/dev/null")
  "${T[@]}" new-session -d -x 80 -y 30 "sleep 60" || fail "$name: tmux did not start"
  attach "$name"
  until_ok 10 attached || fail "$name: no client attached"
  # The probe, once the client is there that tmux is asked about.
  "${T[@]}" respawn-pane -k "env -u DISPLAY -u PCSIM_DISPLAY -u PCSIM_TERMINAL -u COLORTERM script -qfec '$PROBE bars' $name.log"
  if [[ $name == rgb ]]; then want=$'\x1b[0;48;2;0;0;0m'; else want=$'\x1b[0;48;5;16m'; fi
  until_ok 20 grep -qF "$want" "$name.log" || fail "$name: the pane was not cleared in its form: $(head -c 300 "$name.log" | cat -v)"
  "${T[@]}" send-keys q
  until_ok 10 grep -q "done" "$name.log" || fail "$name: the probe did not end: $(tail -c 300 "$name.log" | cat -v)"
  "${T[@]}" kill-server 2>/dev/null
done
echo PASS
