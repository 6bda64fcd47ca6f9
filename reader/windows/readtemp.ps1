# Speaks the text in MORVELIN.TMP (CP437, one line ending in CR LF) in the
# current folder through System.Speech, synchronously, and prints nothing.
# READTEMP.BAT runs this where cscript or VBScript cannot speak.
$ErrorActionPreference = 'Stop'
try {
  $bytes = [System.IO.File]::ReadAllBytes((Join-Path (Get-Location).Path 'MORVELIN.TMP'))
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
  [System.IO.File]::WriteAllText($env:MORVELIN_READER_TRACE, $text)
}
try {
  Add-Type -AssemblyName System.Speech
  $voice = New-Object System.Speech.Synthesis.SpeechSynthesizer
  $voice.Speak($text)
} catch {
  exit 11
}
exit 0
