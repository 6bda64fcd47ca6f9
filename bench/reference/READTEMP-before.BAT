#!/bin/sh
# Reads the text in MORVELIN.TMP (current directory) aloud and returns when
# the speech has ended.
#
# The file holds CP437 bytes and a CR LF. The text reaches the speech reader
# only through a pipe, never on a command line or in a shell string, so no
# character in it can run anything. Nothing is printed on the screen: every
# diagnostic goes to MORVELIN_READER_LOG (default: nowhere).
#
# Settings (environment, read by this script only):
#   MORVELIN_WAV_DIR     write each text to the next free NNNN.wav (0001.wav,
#                        0002.wav, ...) in this folder instead of playing it;
#                        an empty text gives a WAV with no samples, so the
#                        files stay one per text, in order
#   MORVELIN_VOICE       the voice (espeak-ng -v, or say -v on macOS)
#   MORVELIN_READER_LOG  file to append diagnostics to
#
# Without espeak-ng (or say) it does nothing and exits 0.
set -eu

speech_file=MORVELIN.TMP
log=${MORVELIN_READER_LOG:-/dev/null}
if ! (: >>"$log") 2>/dev/null; then
  log=/dev/null
fi
exec </dev/null >>"$log" 2>&1

complain() {
  printf 'READTEMP.BAT: %s\n' "$*" >&2
}

if [ ! -r "$speech_file" ]; then
  complain "no readable $speech_file in $(pwd)"
  exit 0
fi

# The text's bytes without the file's CR LF. A CR or LF inside the text (the
# glyphs of 0x0D and 0x0A) becomes a blank: it means nothing to a reader.
cp437_text() {
  size=$(wc -c <"$speech_file")
  if [ "$(tail -c 2 "$speech_file" | od -An -tx1 | tr -d ' \n')" = 0d0a ]; then
    size=$((size - 2))
  fi
  if [ "$size" -gt 0 ]; then
    dd if="$speech_file" bs="$size" count=1 2>/dev/null | tr '\r\n' '  '
  fi
}

# Blanks alone are no speech either.
text_is_empty() {
  [ "$(cp437_text | tr -d ' ' | wc -c)" -eq 0 ]
}

if command -v espeak-ng >/dev/null 2>&1; then
  reader=espeak-ng
elif command -v say >/dev/null 2>&1; then
  reader=say
else
  complain "neither espeak-ng nor say found on PATH; staying silent"
  exit 0
fi

# Claims the WAV after the highest-numbered NNNN.wav in the folder (noclobber
# makes the claim atomic) and prints its path.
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
  while [ "$number" -le 9999 ]; do
    wav=$(printf '%s/%04d.wav' "$dir" "$number")
    if (set -C && : >"$wav") 2>/dev/null; then
      printf '%s\n' "$wav"
      return 0
    fi
    [ -e "$wav" ] || return 1
    number=$((number + 1))
  done
  return 1
}

# A valid WAV holding no samples: 22050 Hz, mono, 16-bit, like espeak-ng's.
write_silent_wav() {
  printf 'RIFF\044\000\000\000WAVEfmt \020\000\000\000\001\000\001\000'
  printf '\042\126\000\000\104\254\000\000\002\000\020\000data\000\000\000\000'
}

voice=${MORVELIN_VOICE:-}
wav_dir=${MORVELIN_WAV_DIR:-}

if [ -n "$wav_dir" ]; then
  if ! mkdir -p "$wav_dir" || ! wav=$(claim_wav "$wav_dir"); then
    complain "cannot write a WAV file in $wav_dir"
    exit 0
  fi
  if text_is_empty; then
    write_silent_wav >"$wav"
    exit 0
  fi
  case $reader in
    espeak-ng)
      cp437_text | iconv -f CP437 -t UTF-8 |
        espeak-ng -b 1 ${voice:+-v "$voice"} -w "$wav" --stdin ||
        complain "espeak-ng failed"
      ;;
    say)
      cp437_text | iconv -f CP437 -t UTF-8 |
        say ${voice:+-v "$voice"} --file-format=WAVE --data-format=LEI16@22050 \
          -o "$wav" ||
        complain "say failed"
      ;;
  esac
  exit 0
fi

if text_is_empty; then
  exit 0
fi
case $reader in
  espeak-ng)
    cp437_text | iconv -f CP437 -t UTF-8 |
      espeak-ng -b 1 ${voice:+-v "$voice"} --stdin ||
      complain "espeak-ng failed"
    ;;
  say)
    cp437_text | iconv -f CP437 -t UTF-8 | say ${voice:+-v "$voice"} ||
      complain "say failed"
    ;;
esac
exit 0
