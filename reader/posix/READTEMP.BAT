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
# on macOS) plays the text itself.
#
# When a text cannot be heard, the script writes what happened and what to
# do, in a few plain lines, to the state file
# ${XDG_STATE_HOME:-$HOME/.local/state}/morvelin/reader-note; the program
# shows them after its run. A text that is heard removes the file again.
#
# Settings (environment, read by this script only):
#   MORVELIN_WAV_DIR     write each text to the next free NNNN.wav (0001.wav,
#                        0002.wav, ...) in this folder instead of playing it,
#                        always with espeak-ng; an empty text, or one the
#                        engine fails on, gives a WAV with no samples, so the
#                        files stay one per text, in order
#   MORVELIN_VOICE       the voice (espeak-ng -v, or say -v on macOS); the
#                        speech server keeps the desktop's voice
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

# The state file only under an absolute folder, as XDG asks.
case ${XDG_STATE_HOME:-} in
  /*) state_dir=$XDG_STATE_HOME/morvelin ;;
  *) state_dir=${HOME:+$HOME/.local/state/morvelin} ;;
esac
case $state_dir in
  /*) note=$state_dir/reader-note ;;
  *) note= ;;
esac

complain() {
  printf 'READTEMP.BAT: %s\n' "$1"
}

# Replaces the note with the given lines and logs the first.
record_problem() {
  complain "$1"
  [ -n "$note" ] || return 0
  [ -d "$state_dir" ] || mkdir -p -- "$state_dir" || return 0
  printf '%s\n' "$@" >"$note.$$" && mv -f -- "$note.$$" "$note"
}

speech_was_heard() {
  if [ -n "$note" ] && [ -e "$note" ]; then
    rm -f -- "$note"
  fi
}

# CP437 to UTF-8. Prints nothing for a text of blanks only, else a newline
# and then the text: the newline lets the engine start only when there is
# something to say. With guard=1 a blank goes before a leading "!-!", which
# spd-say would take as a command to the speech server.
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
  out = "\n"
  n = length(text)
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
# $engine_output (default: the log); its standard error lands in $errors and
# in the log, its status in $status, and $spoken says whether it ran at all
# (an empty text starts no engine).
run_engine() {
  spoken=no
  errors=$(
    {
      LC_ALL=C awk -v guard="${guard:-0}" -- "$to_utf8" "$speech_file" | {
        read -r _ || exit 200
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
  # An engine ended by a signal was stopped on purpose (Ctrl-C): nothing to
  # note, and no other engine to try.
  [ "$status" -le 128 ] || exit 0
  spoken=yes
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

if [ ! -r "$speech_file" ]; then
  complain "no readable $speech_file in $PWD"
  exit 0
fi

# The desktop's speech server, where it runs and nothing asks for files.
if [ -z "$wav_dir" ] && [ -n "${XDG_RUNTIME_DIR:-}" ] &&
  [ -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" ] &&
  find_program spd-say; then
  # spd-say -e copies the text to its output: that goes nowhere.
  guard=1 engine_output=/dev/null
  run_engine "$found" --wait -e
  guard=0 engine_output=
  if [ "$status" -eq 0 ]; then
    [ "$spoken" = no ] || speech_was_heard
    exit 0
  fi
  complain "spd-say failed (status $status); trying espeak-ng"
fi

if find_program espeak-ng; then
  engine=espeak-ng
elif find_program say; then
  engine=say
else
  record_problem "the texts were not read aloud: neither espeak-ng nor say is on PATH" \
    "install espeak-ng to hear them (sudo apt-get install espeak-ng)"
  exit 0
fi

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
  case $errors in
    *[Vv]oice*)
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

if [ -n "$wav_dir" ]; then
  if { [ ! -d "$wav_dir" ] && ! mkdir -p -- "$wav_dir"; } ||
    ! claim_wav "$wav_dir"; then
    record_problem "the texts were not written: cannot write a WAV file in MORVELIN_WAV_DIR=$wav_dir" \
      "make that folder writable, or set MORVELIN_WAV_DIR to a folder you can write to"
    exit 0
  fi
  case $engine in
    espeak-ng) run_engine "$found" -b 1 ${voice:+-v "$voice"} -w "$wav" --stdin ;;
    say)
      run_engine "$found" ${voice:+-v "$voice"} --file-format=WAVE \
        --data-format=LEI16@22050 -o "$wav"
      ;;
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

case $engine in
  espeak-ng) run_engine "$found" -b 1 ${voice:+-v "$voice"} --stdin ;;
  say) run_engine "$found" ${voice:+-v "$voice"} ;;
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
