#!/bin/sh
# Runs a command in a tmux pane the way a user would from a shell, and keeps
# what the test needs to know: the terminal settings before and after
# (stty -g) and the exit status. Waits for STATE/go first, so the test can
# attach its observers before the program draws anything. Keeps the pane
# alive afterwards so the final screen can be read.
#
# usage: pane_wrapper.sh STATE STDIN MARK command [argument...]
#   STDIN  "-" to keep the terminal as standard input, else a file or FIFO
#   MARK   "mark" to print the word MARK after the command ends, else "-"
set -eu

state=$1
stdin=$2
mark=$3
shift 3

while [ ! -e "$state/go" ]; do sleep 0.01; done
stty -g >"$state/stty-before"
status=0
if [ "$stdin" = - ]; then
  "$@" || status=$?
else
  "$@" <"$stdin" || status=$?
fi
stty -g >"$state/stty-after"
if [ "$mark" = mark ]; then printf 'MARK'; fi
echo "$status" >"$state/status.part"
mv "$state/status.part" "$state/status"
exec sleep 3600
