#!/bin/sh
# Reads the text in MORVELIN.TMP (current directory) aloud and returns when
# the speech has ended.
#
# The file holds CP437 bytes and a CR LF. One awk drops the CR LF, turns a CR
# or LF inside the text (the glyphs of 0x0D and 0x0A) into a blank and
# converts the rest to UTF-8 with its own table; its output goes through a
# pipe straight into the speech engine. The text never reaches a command line
# or a shell variable, so no character in it can run anything. Nothing is
# printed on the screen: every diagnostic goes to MORVELIN_READER_LOG
# (default: nowhere).
#
# Where the desktop runs a speech server (its socket exists), spd-say speaks
# through it with the desktop's own voice settings; otherwise espeak-ng (say
# on macOS) plays the text itself. With neither, MORVELIN's own engine
# morvelin-speak (on PATH, else beside this script, where the build and the
# installation put it) speaks it: it reads the CP437 file itself (the awk
# then only tells whether there is anything to say) and writes a WAV file in
# a private temporary folder, which the first of pw-play, paplay and aplay
# that works plays. So speech needs no package at all, only a player.
#
# A speech server that cannot open its sound output never reports a text as
# spoken, so spd-say is given at most 5 s and half a second per character
# (where timeout(1) is there); a text it does not finish by then goes to
# espeak-ng.
#
# When a text cannot be heard, the script writes what happened and what to
# do, in a few plain lines, to the note file the program made for its run
# and names in MORVELIN_NOTE_FILE; the program shows them after its run.
# Run by hand, without that variable, it writes them to the state file
# ${XDG_STATE_HOME:-$HOME/.local/state}/morvelin/reader-note (where that
# cannot be written, as in a read-only home, to reader-note in a folder of
# the user's own: $XDG_RUNTIME_DIR/morvelin, else ${TMPDIR:-/tmp}/morvelin-
# $USER). A text that is heard empties the note again, unless it had to
# wait for the speech server.
#
# MORVELIN.TMP is read only when it is a regular file, not a symbolic link,
# and at most 1 KiB long (the program writes at most 257 bytes): a FIFO
# would block the reader, a link could have it read out any file. Anything
# else is not spoken, and the note says why.
#
# Settings (environment, read by this script only):
#   MORVELIN_WAV_DIR     write each text to the next free NNNN.wav (0001.wav,
#                        0002.wav, ...) in this folder instead of playing it,
#                        always with espeak-ng (where it is missing: say, else
#                        morvelin-speak); an empty text, or one the engine
#                        fails on, gives a WAV with no samples, so the files
#                        stay one per text, in order
#   MORVELIN_VOICE       the voice (espeak-ng -v, or say -v on macOS); the
#                        speech server keeps the desktop's voice, and
#                        morvelin-speak has only its own
#   MORVELIN_READER_LOG  file to append diagnostics to
set -u

speech_file=MORVELIN.TMP
voice=${MORVELIN_VOICE:-}
wav_dir=${MORVELIN_WAV_DIR:-}
newline='
'

# Descriptor 3 stays on the log for the engines' own output.
exec </dev/null 2>/dev/null
command exec >>"${MORVELIN_READER_LOG:-/dev/null}" || exec >/dev/null
exec 2>&1 3>&1

# The state file only under an absolute folder, as XDG asks, and never in a
# HOME that does not exist (making it would leave a home nobody asked for).
state_dir=
case ${XDG_STATE_HOME:-} in
  /*) state_dir=$XDG_STATE_HOME/morvelin ;;
  *) if [ -d "${HOME:-}" ]; then state_dir=$HOME/.local/state/morvelin; fi ;;
esac
case $state_dir in
  /*) ;;
  *) state_dir= ;;
esac
case ${XDG_RUNTIME_DIR:-} in
  /*) runtime_dir=$XDG_RUNTIME_DIR/morvelin ;;
  *) runtime_dir= ;;
esac
temp_dir=
case ${TMPDIR:-/tmp} in
  /*)
    case ${USER:-/} in
      */*) ;;
      *) temp_dir=${TMPDIR:-/tmp}/morvelin-$USER ;;
    esac
    ;;
esac

# The program's note file for this run; only an absolute path is taken, so
# a note never lands in the current folder.
case ${MORVELIN_NOTE_FILE:-} in
  /*) run_note=$MORVELIN_NOTE_FILE ;;
  *) run_note= ;;
esac

complain() {
  printf 'READTEMP.BAT: %s\n' "$1"
}

# What the speech server did wrong with this text, to go before any other
# note.
server_trouble=

# Makes FOLDER for the note where it is missing; one outside the state
# folder must be the user's own, as the program checks.
note_folder() {
  if [ "$1" = "$state_dir" ]; then
    [ -d "$1" ] || mkdir -p -- "$1"
  else
    [ -d "$1" ] || mkdir -m 700 -- "$1"
    [ -d "$1" ] && [ ! -h "$1" ] && [ -O "$1" ]
  fi
}

remove_notes() {
  if [ -n "$run_note" ]; then
    : >"$run_note"
    return
  fi
  for folder in "$state_dir" "$runtime_dir" "$temp_dir"; do
    if [ -n "$folder" ] && [ "$folder" != "${1:-}" ] && [ -e "$folder/reader-note" ]; then
      rm -f -- "$folder/reader-note"
    fi
  done
}

# Replaces the note with the server's trouble and the given lines, in the
# first place that takes it.
write_note() {
  if [ -n "$run_note" ]; then
    {
      [ -z "$server_trouble" ] || printf '%s\n' "$server_trouble"
      [ "$#" -eq 0 ] || printf '%s\n' "$@"
    } >"$run_note"
    return
  fi
  for folder in "$state_dir" "$runtime_dir" "$temp_dir"; do
    if [ -z "$folder" ] || ! note_folder "$folder"; then
      continue
    fi
    if {
      [ -z "$server_trouble" ] || printf '%s\n' "$server_trouble"
      [ "$#" -eq 0 ] || printf '%s\n' "$@"
    } >"$folder/reader-note.$$" &&
      mv -f -- "$folder/reader-note.$$" "$folder/reader-note"; then
      remove_notes "$folder"
      return 0
    fi
    rm -f -- "$folder/reader-note.$$"
  done
}

# Replaces the note with the given lines and logs the first.
record_problem() {
  complain "$1"
  write_note "$@"
}

speech_was_heard() {
  if [ -n "$server_trouble" ]; then
    write_note
  else
    remove_notes
  fi
}

# CP437 to UTF-8. Prints nothing for a text of blanks only, else a line and
# then the text: the line lets the engine start only when there is
# something to say. With guard=1 the line holds the seconds the speech
# server is given for the text, and a blank goes before a leading "!-!",
# which spd-say would take as a command to the speech server.
# shellcheck disable=SC2016 # awk's own $0, not the shell's
to_utf8='
BEGIN {
  n = split("Ç ü é â ä à å ç ê ë è ï î ì Ä Å É æ Æ ô ö ò û ù ÿ Ö Ü ¢ £ ¥ ₧ ƒ " \
            "á í ó ú ñ Ñ ª º ¿ ⌐ ¬ ½ ¼ ¡ « » ░ ▒ ▓ │ ┤ ╡ ╢ ╖ ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐ " \
            "└ ┴ ┬ ├ ─ ┼ ╞ ╟ ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧ ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫ ╪ ┘ ┌ █ ▄ ▌ ▐ ▀ " \
            "α ß Γ π Σ σ µ τ Φ Θ Ω δ ∞ φ ε ∩ ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈ ° ∙ · √ ⁿ ² ■ \302\240",
            glyph, " ")
  for (i = 1; i <= n; i++) utf8[sprintf("%c", 127 + i)] = glyph[i]
}
{ text = text separator $0; separator = " " }
END {
  sub(/\r$/, "", text)
  gsub(/\r/, " ", text)
  if (text !~ /[^ ]/) exit
  if (guard && substr(text, 1, 3) == "!-!") text = " " text
  n = length(text)
  out = guard ? (5 + int((n + 1) / 2)) "\n" : "\n"
  for (i = 1; i <= n; i++) {
    c = substr(text, i, 1)
    out = out ((c in utf8) ? utf8[c] : c)
  }
  printf "%s", out
}'

# A valid WAV holding no samples: 22050 Hz, mono, 16-bit, like espeak-ng's.
write_silent_wav() {
  printf 'RIFF\044\000\000\000WAVEfmt \020\000\000\000\001\000\001\000'
  printf '\042\126\000\000\104\254\000\000\002\000\020\000data\000\000\000\000'
}

# Runs ENGINE ARGS... on the converted text, the engine's output going to
# $engine_output (default: the log); with engine_input=none the engine reads
# the speech file itself and gets nothing on its standard input. Its standard
# error lands in $errors and in the log, its status in $status, and $spoken
# says whether it ran at all (an empty text starts no engine). With guard=1
# and $time_limit naming timeout(1), the engine is ended after the seconds
# the text is given (status 124).
run_engine() {
  spoken=no
  errors=$(
    {
      head -c 1024 -- "$speech_file" |
        LC_ALL=C awk -v guard="${guard:-0}" -- "$to_utf8" | {
        read -r seconds || exit 200
        if [ -n "${time_limit:-}" ]; then
          # In the reader's own process group, so that Ctrl-C reaches the
          # engine.
          set -- "$time_limit" --foreground -k 2 "$seconds" "$@"
        fi
        [ "${engine_input:-}" != none ] || exec </dev/null
        if [ -n "${engine_output:-}" ]; then
          exec "$@" >"$engine_output" 3>&-
        fi
        exec "$@" >&3 3>&-
      }
    } 2>&1
  )
  status=$?
  if [ "$status" -eq 200 ]; then
    status=0
    return
  fi
  spoken=yes
  take_result
}

# Runs a sound player on a WAV file, with the outcome left as run_engine
# leaves it.
run_player() {
  errors=$({ "$@" </dev/null >&3 3>&-; } 2>&1)
  status=$?
  take_result
}

take_result() {
  # A program ended by a signal was stopped on purpose (Ctrl-C): nothing to
  # note, and no other engine or player to try.
  [ "$status" -le 128 ] || exit 0
  [ -z "$errors" ] || printf '%s\n' "$errors"
  reason=${errors%"$newline"}
  reason=${reason##*"$newline"}
}

# Leaves the path of the program NAME on PATH in $found, so that starting it
# tries no other folder.
find_program() {
  found=
  rest=${PATH:-}:
  while [ -n "$rest" ]; do
    folder=${rest%%:*}
    rest=${rest#*:}
    if [ -f "${folder:-.}/$1" ] && [ -x "${folder:-.}/$1" ]; then
      found=${folder:-.}/$1
      return 0
    fi
  done
  return 1
}

# Like find_program, for morvelin-speak, which is also looked for beside this
# script (never in the current folder, which PATH alone may name).
find_own_engine() {
  find_program morvelin-speak && return 0
  case $0 in
    */*) found=${0%/*}/morvelin-speak ;;
    *) return 1 ;;
  esac
  [ -f "$found" ] && [ -x "$found" ]
}

if [ ! -e "$speech_file" ] && [ ! -h "$speech_file" ]; then
  complain "no $speech_file in $PWD"
  exit 0
fi
# The checks cannot be one with the reading in sh, but the reads that follow
# are bounded and of a regular file that was there: a FIFO or a link put in
# its place between them is what a user's own folder allows anyway.
speech_file_size=
if [ -f "$speech_file" ] && [ ! -h "$speech_file" ] && [ -r "$speech_file" ]; then
  speech_file_size=$(wc -c <"$speech_file") || speech_file_size=
  speech_file_size=${speech_file_size#"${speech_file_size%%[! ]*}"}
fi
case $speech_file_size in
  '' | *[!0-9]*)
    if [ -h "$speech_file" ]; then
      kind="a symbolic link"
    elif [ -p "$speech_file" ]; then
      kind="a FIFO"
    elif [ -d "$speech_file" ]; then
      kind="a folder"
    elif [ -f "$speech_file" ]; then
      kind="a file that cannot be read"
    else
      kind="not a regular file"
    fi
    record_problem "the texts were not read aloud: $speech_file in $PWD is $kind, and only a regular file is read" \
      "remove $PWD/$speech_file; the program writes a new one for the next text"
    exit 0
    ;;
esac
if [ "$speech_file_size" -gt 1024 ]; then
  record_problem "the texts were not read aloud: $speech_file in $PWD holds $speech_file_size bytes, more than the 1024 a text may have" \
    "remove $PWD/$speech_file; the program writes a new one for the next text"
  exit 0
fi

# The desktop's speech server, where it runs and nothing asks for files.
if [ -z "$wav_dir" ] && [ -n "${XDG_RUNTIME_DIR:-}" ] &&
  [ -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" ] &&
  find_program spd-say; then
  spd_say=$found
  time_limit=
  ! find_program timeout || time_limit=$found
  # spd-say -e copies the text to its output: that goes nowhere.
  guard=1 engine_output=/dev/null
  run_engine "$spd_say" --wait -e
  guard=0 engine_output='' time_limit=''
  if [ "$status" -eq 0 ]; then
    [ "$spoken" = no ] || speech_was_heard
    exit 0
  fi
  if [ "$status" -eq 124 ]; then
    server_trouble="the speech server did not finish a text in the time it is given (5 s and half a second a character), so the next engine read it; the server may have no sound output
restart the speech server (its log: $XDG_RUNTIME_DIR/speech-dispatcher/log/), or check the sound settings"
    complain "spd-say did not finish in time; trying the other engines"
  else
    complain "spd-say failed (status $status); trying the other engines"
  fi
fi

if find_program espeak-ng; then
  engine=espeak-ng
  # Asked for a language, espeak-ng reads every voice file to find it; its
  # default voice named by its own file gives the same speech sooner.
  espeak_voice=$voice
  if [ -z "$voice" ] && [ -z "${ESPEAK_DATA_PATH:-}" ]; then
    for data in /usr/lib/*/espeak-ng-data /usr/share/espeak-ng-data \
      /usr/local/share/espeak-ng-data; do
      if [ -f "$data/lang/gmw/en" ]; then
        espeak_voice=gmw/en
        break
      fi
    done
  fi
elif find_program say; then
  engine=say
elif find_own_engine; then
  engine=morvelin-speak engine_input=none
else
  record_problem "the texts were not read aloud: neither espeak-ng nor say is on PATH" \
    "install espeak-ng to hear them (sudo apt-get install espeak-ng)"
  exit 0
fi
engine_path=$found

# Claims the WAV after the highest-numbered NNNN.wav in the folder
# (noclobber makes the claim atomic) and leaves its path in $wav.
claim_wav() {
  dir=$1
  number=1
  for existing in "$dir"/[0-9][0-9][0-9][0-9].wav; do
    [ -e "$existing" ] || continue
    digits=${existing##*/}
    digits=${digits%.wav}
    while [ "${digits#0}" != "$digits" ] && [ -n "${digits#0}" ]; do
      digits=${digits#0}
    done
    number=$((digits + 1))
  done
  set -C
  while [ "$number" -le 9999 ]; do
    padded=$((10000 + number))
    wav=$dir/${padded#1}.wav
    if command : >"$wav"; then
      set +C
      return 0
    fi
    [ -e "$wav" ] || break
    number=$((number + 1))
  done
  set +C
  return 1
}

# Says why the engine did not make speech of a text.
record_engine_failure() {
  case $engine/$errors in
    morvelin-speak/*) ;;
    */*[Vv]oice*)
      if [ -n "$voice" ]; then
        record_problem "the texts were not read aloud: $engine does not know the voice MORVELIN_VOICE=$voice ($reason)" \
          "pick a voice from \`espeak-ng --voices\` (for instance MORVELIN_VOICE=en-gb), or unset MORVELIN_VOICE"
        return
      fi
      ;;
  esac
  if [ "$status" -eq 0 ]; then
    failure="wrote an empty WAV file"
  else
    failure="failed (status $status)"
  fi
  record_problem "the texts were not read aloud: $engine $failure${reason:+: $reason}" \
    "see \`$engine --help\`, or set MORVELIN_READER_LOG to a file to collect what it says"
}

speech_folder=
# shellcheck disable=SC2317 # run by the traps
remove_speech_folder() {
  if [ -n "$speech_folder" ]; then
    rm -rf -- "$speech_folder"
  fi
  speech_folder=
}

# morvelin-speak's WAV file, played by the first player that works: a player
# can be installed while its sound server is not running. The file lives in
# a private folder that goes however the script ends.
speak_with_own_engine() {
  set --
  for player in pw-play paplay aplay; do
    if find_program "$player"; then
      set -- "$@" "$found"
    fi
  done
  if [ "$#" -eq 0 ]; then
    # An empty text needs no player either.
    head -c 1024 -- "$speech_file" | LC_ALL=C awk -- "$to_utf8" | { read -r _; } || return 0
    record_problem "the texts were not heard: espeak-ng is missing, and none of pw-play, paplay, aplay is on PATH to play the speech of morvelin-speak" \
      "install espeak-ng (sudo apt-get install espeak-ng) or one of those players (sudo apt-get install pipewire-bin, pulseaudio-utils or alsa-utils), or set MORVELIN_WAV_DIR to a folder to write WAV files instead"
    return
  fi
  trap remove_speech_folder EXIT
  for signal in HUP INT QUIT TERM ALRM USR1 USR2; do
    # Then ends by that signal, as it would have without the trap.
    # shellcheck disable=SC2064 # the signal's name goes in now
    trap "remove_speech_folder; trap - $signal; kill -$signal \$\$" "$signal"
  done
  if ! speech_folder=$(mktemp -d "${TMPDIR:-/tmp}/morvelin.XXXXXX"); then
    record_problem "the texts were not heard: no folder for the speech of morvelin-speak could be made in ${TMPDIR:-/tmp}" \
      "set TMPDIR to a folder you can write to, or set MORVELIN_WAV_DIR to a folder to write WAV files instead"
    return
  fi
  wav=$speech_folder/speech.wav
  run_engine "$engine_path" "$speech_file" --wav "$wav"
  [ "$spoken" = yes ] || return 0
  if [ "$status" -ne 0 ] || [ ! -s "$wav" ]; then
    record_engine_failure
    return
  fi
  for player; do
    run_player "$player" "$wav"
    if [ "$status" -eq 0 ]; then
      speech_was_heard
      return
    fi
  done
  record_problem "the texts were not heard: ${player##*/} could not play them, there is no sound device or sound server${reason:+ ($reason)}" \
    "check the sound settings, or set MORVELIN_WAV_DIR to a folder to write WAV files instead"
}

if [ -n "$wav_dir" ]; then
  if { [ ! -d "$wav_dir" ] && ! mkdir -p -- "$wav_dir"; } ||
    ! claim_wav "$wav_dir"; then
    record_problem "the texts were not written: cannot write a WAV file in MORVELIN_WAV_DIR=$wav_dir" \
      "make that folder writable, or set MORVELIN_WAV_DIR to a folder you can write to"
    exit 0
  fi
  case $engine in
    espeak-ng) run_engine "$engine_path" -b 1 ${espeak_voice:+-v "$espeak_voice"} -w "$wav" --stdin ;;
    say)
      run_engine "$engine_path" ${voice:+-v "$voice"} --file-format=WAVE \
        --data-format=LEI16@22050 -o "$wav"
      ;;
    morvelin-speak) run_engine "$engine_path" "$speech_file" --wav "$wav" ;;
  esac
  if [ "$spoken" = no ]; then
    write_silent_wav >"$wav"
  elif [ "$status" -ne 0 ] || [ ! -s "$wav" ]; then
    write_silent_wav >"$wav"
    record_engine_failure
  else
    speech_was_heard
  fi
  exit 0
fi

if [ "$engine" = morvelin-speak ]; then
  speak_with_own_engine
  exit 0
fi

case $engine in
  espeak-ng) run_engine "$engine_path" -b 1 ${espeak_voice:+-v "$espeak_voice"} --stdin ;;
  say) run_engine "$engine_path" ${voice:+-v "$voice"} ;;
esac
if [ "$spoken" = no ]; then
  exit 0
fi
if [ "$status" -ne 0 ]; then
  record_engine_failure
elif [ -n "$errors" ] && [ "$engine" = espeak-ng ]; then
  # espeak-ng ends with status 0 when it cannot open the sound device; all
  # it does is say so.
  record_problem "the texts were not heard: espeak-ng could not play them, there is no sound device or sound server ($reason)" \
    "check the sound settings, or set MORVELIN_WAV_DIR to a folder to write WAV files instead"
else
  speech_was_heard
fi
exit 0
