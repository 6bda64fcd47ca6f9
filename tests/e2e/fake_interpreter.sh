#!/bin/sh
# Stands in for the command interpreter (named by COMSPEC) and for the reader
# script READTEMP.BAT (found on PATH): records every run, then acts as asked.
#
# MORVELIN_E2E_LOG     folder of records: run-N/argv (NUL-separated arguments),
#                      run-N/kind (file, absent, directory, link, other),
#                      run-N/speech (a copy of MORVELIN.TMP when it is a file)
#                      and run-N/stty (stty -g, when it runs in a terminal)
# MORVELIN_E2E_READER  what to do after recording: "delete" removes
#                      MORVELIN.TMP, "print" prints one line, "block" waits
#                      until the file release-N (N: this run's number) or
#                      release-all appears in the log folder, "modes" leaves
#                      the terminal with bold reverse text, a scroll region,
#                      a hidden cursor and a bar cursor (the cursor itself
#                      stays where it was), "drain" reads its standard
#                      input to the end, as a speech engine reading a text
#                      there would, "settings" sets the terminal's
#                      modes (to what they are), as a player may
# MORVELIN_E2E_STATUS  exit status (0 unless set)
set -eu
# The records stay readable whatever umask the program was given.
umask 022

log=${MORVELIN_E2E_LOG:?MORVELIN_E2E_LOG names the folder of records}
n=1
while [ -e "$log/run-$n" ]; do n=$((n + 1)); done
record="$log/part-$n"
mkdir "$record"
: >"$record/argv"
for argument in "$@"; do printf '%s\0' "$argument" >>"$record/argv"; done
pwd >"$record/cwd"
# The terminal settings the reader was given, when it has a terminal.
if [ -t 0 ]; then stty -g >"$record/stty"; fi
if [ -L MORVELIN.TMP ]; then
  echo link >"$record/kind"
elif [ -d MORVELIN.TMP ]; then
  echo directory >"$record/kind"
elif [ -f MORVELIN.TMP ]; then
  echo file >"$record/kind"
  cp MORVELIN.TMP "$record/speech"
elif [ -e MORVELIN.TMP ]; then
  echo other >"$record/kind"
else
  echo absent >"$record/kind"
fi
mv "$record" "$log/run-$n"

case "${MORVELIN_E2E_READER:-}" in
  delete) rm -f MORVELIN.TMP ;;
  print) printf 'reader spoke\n' ;;
  drain) cat >/dev/null ;;
  settings)
    # Whether its process group has the terminal's foreground, where a
    # group must be to set the modes without being stopped.
    awk '{ print ($5 == $8 ? "foreground" : "background") }' /proc/$$/stat \
      >"$log/run-$n/group"
    stty "$(stty -g)"
    ;;
  modes) printf '\0337\033[3;10r\0338\033[1;7m\033[?25l\033[5 q' ;;
  block)
    : >"$log/waiting-$n"
    i=0
    while [ ! -e "$log/release-$n" ] && [ ! -e "$log/release-all" ] &&
      [ "$i" -lt 3000 ]; do
      sleep 0.01
      i=$((i + 1))
    done
    ;;
esac
exit "${MORVELIN_E2E_STATUS:-0}"
