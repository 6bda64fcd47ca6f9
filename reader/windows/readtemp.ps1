# Speaks the text in the file named as the argument (READTEMP.BAT's copy
# of MORVELIN.TMP: CP437, one line ending in CR LF) through System.Speech,
# synchronously, deletes that file once read, and prints nothing. A text
# spoken removes the note of READTEMP.BAT that none could be (the run's
# note file named in MORVELIN_NOTE_FILE, else reader-note).
# READTEMP.BAT runs this where cscript or VBScript cannot speak.
param([string]$Path)
$ErrorActionPreference = 'Stop'
try {
  $bytes = [System.IO.File]::ReadAllBytes($Path)
  Remove-Item -LiteralPath $Path
} catch {
  exit 10
}
try {
  # PowerShell 7 has code page 437 only through the code pages provider.
  [System.Text.Encoding]::RegisterProvider([System.Text.CodePagesEncodingProvider]::Instance)
} catch {
}
$text = [System.Text.Encoding]::GetEncoding(437).GetString($bytes)
if ($text.EndsWith("`r`n")) { $text = $text.Substring(0, $text.Length - 2) }
if ($env:MORVELIN_READER_TRACE) {
  $codes = ($text.ToCharArray() | ForEach-Object { '{0:X}' -f [int]$_ }) -join ' '
  Add-Content -LiteralPath $env:MORVELIN_READER_TRACE -Value ("text $codes".TrimEnd()) -Encoding Ascii
}
try {
  Add-Type -AssemblyName System.Speech
  $voice = New-Object System.Speech.Synthesis.SpeechSynthesizer
  $voice.Speak($text)
} catch {
  exit 11
}
if ($env:MORVELIN_NOTE_FILE) {
  Remove-Item -LiteralPath $env:MORVELIN_NOTE_FILE -ErrorAction SilentlyContinue
} elseif ($env:LOCALAPPDATA) {
  Remove-Item -LiteralPath (Join-Path $env:LOCALAPPDATA 'morvelin\reader-note') -ErrorAction SilentlyContinue
}
exit 0
