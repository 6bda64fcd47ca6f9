' Speaks the text in the file named as the argument (READTEMP.BAT's copy
' of MORVELIN.TMP: CP437, one line ending in CR LF), synchronously, and
' deletes that file once it is read. It prints one line, for READTEMP.BAT:
' "status N" (also its exit code): 0 spoken, 10 no file to read, 11 no
' speech engine (READTEMP.BAT then tries PowerShell). Without a speech
' engine it leaves the note that MORVELIN shows after its run (see Note
' below); a text spoken removes it again. With
' MORVELIN_READER_TRACE naming a file, the line "text" and the code points
' of what is said, in hexadecimal, are added to that file.
Option Explicit
On Error Resume Next

Const kTextStream = 2
Const kForReading = 1
Const kForWriting = 2
Const kForAppending = 8
Const kAnsi = 0
Const kSpeakNotXml = 16  ' synchronous, and the text is never markup

' The characters of CP437 bytes 80 to FF.
Dim kCp437High
kCp437High = _
    "00C7 00FC 00E9 00E2 00E4 00E0 00E5 00E7 00EA 00EB 00E8 00EF 00EE 00EC 00C4 00C5" & " " & _
    "00C9 00E6 00C6 00F4 00F6 00F2 00FB 00F9 00FF 00D6 00DC 00A2 00A3 00A5 20A7 0192" & " " & _
    "00E1 00ED 00F3 00FA 00F1 00D1 00AA 00BA 00BF 2310 00AC 00BD 00BC 00A1 00AB 00BB" & " " & _
    "2591 2592 2593 2502 2524 2561 2562 2556 2555 2563 2551 2557 255D 255C 255B 2510" & " " & _
    "2514 2534 252C 251C 2500 253C 255E 255F 255A 2554 2569 2566 2560 2550 256C 2567" & " " & _
    "2568 2564 2565 2559 2558 2552 2553 256B 256A 2518 250C 2588 2584 258C 2590 2580" & " " & _
    "03B1 00DF 0393 03C0 03A3 03C3 00B5 03C4 03A6 0398 03A9 03B4 221E 03C6 03B5 2229" & " " & _
    "2261 00B1 2265 2264 2320 2321 00F7 2248 00B0 2219 00B7 221A 207F 00B2 25A0 0020"

' The file's characters as code points, through ADODB.Stream; Empty when
' that cannot be had (where ADO's scripting interface is missing).
Function CodesFromStream(path)
  Dim stream, loaded, codes, at
  On Error Resume Next
  CodesFromStream = Empty
  Err.Clear
  Set stream = CreateObject("ADODB.Stream")
  If Err.Number <> 0 Then Exit Function
  stream.Type = kTextStream
  stream.Charset = "ibm437"
  If Err.Number <> 0 Then Exit Function
  stream.Open
  stream.LoadFromFile path
  If Err.Number <> 0 Then Exit Function
  loaded = stream.ReadText(-1)
  If Err.Number <> 0 Then Exit Function
  stream.Close
  ReDim codes(Len(loaded))
  For at = 1 To Len(loaded)
    codes(at - 1) = AscW(Mid(loaded, at, 1)) And 65535
  Next
  If Err.Number <> 0 Then Exit Function
  ReDim Preserve codes(Len(loaded))
  CodesFromStream = Array(codes, Len(loaded))
End Function

' The same through the ANSI code page, which gives each byte back as it
' was, and the CP437 table; Null when the file cannot be read.
Function CodesFromTable(path)
  Dim fso, file, raw, high, at, code, codes
  On Error Resume Next
  CodesFromTable = Null
  Err.Clear
  Set fso = CreateObject("Scripting.FileSystemObject")
  If Not fso.FileExists(path) Then Exit Function
  Set file = fso.OpenTextFile(path, kForReading, False, kAnsi)
  raw = ""
  If Not file.AtEndOfStream Then raw = file.ReadAll
  file.Close
  If Err.Number <> 0 Then Exit Function
  high = Split(kCp437High, " ")
  ReDim codes(Len(raw))
  For at = 1 To Len(raw)
    code = Asc(Mid(raw, at, 1)) And &HFF
    If code >= &H80 Then code = CLng("&H" & high(code - &H80))
    codes(at - 1) = code
  Next
  CodesFromTable = Array(codes, Len(raw))
End Function

' Where MORVELIN looks, when its run is over, for what the reader could
' not do: the run's note file it names in MORVELIN_NOTE_FILE, else (run by
' hand) %LOCALAPPDATA%\morvelin\reader-note. Empty without either.
Function NotePath()
  Dim folder, environment
  On Error Resume Next
  NotePath = ""
  Set environment = CreateObject("WScript.Shell").Environment("PROCESS")
  If Err.Number <> 0 Then Exit Function
  NotePath = environment("MORVELIN_NOTE_FILE")
  If Err.Number <> 0 Then NotePath = ""
  If NotePath <> "" Then Exit Function
  folder = environment("LOCALAPPDATA")
  If Err.Number <> 0 Or folder = "" Then Exit Function
  NotePath = folder & "\morvelin\reader-note"
End Function

' The note that no text could be spoken, in READTEMP.BAT's words. Written
' before READTEMP.BAT goes on (under wine it goes on once the copy is
' deleted), so that the program finds it.
Sub Note()
  Dim notes, folder, file, notes_fso
  On Error Resume Next
  notes = NotePath()
  If notes = "" Then Exit Sub
  Set notes_fso = CreateObject("Scripting.FileSystemObject")
  folder = notes_fso.GetParentFolderName(notes)
  If Not notes_fso.FolderExists(folder) Then notes_fso.CreateFolder folder
  Set file = notes_fso.OpenTextFile(notes, kForWriting, True, kAnsi)
  file.WriteLine "the texts were not read aloud: Windows speech gave no voice"
  file.WriteLine "add a voice in the speech settings; cscript or PowerShell must run"
  file.Close
End Sub

Sub Heard()
  Dim notes, notes_fso
  On Error Resume Next
  notes = NotePath()
  If notes = "" Then Exit Sub
  Set notes_fso = CreateObject("Scripting.FileSystemObject")
  If notes_fso.FileExists(notes) Then notes_fso.DeleteFile notes, True
End Sub

Sub Finish(status)
  If status = 11 Then Note
  If status = 0 Then Heard
  WScript.Echo "status " & status
  WScript.Quit status
End Sub

Dim path, found, codes, count, text, trace, voice, index, shown, fso, file

If WScript.Arguments.Count <> 1 Then Finish 10
path = WScript.Arguments(0)
found = CodesFromStream(path)
If IsEmpty(found) Then found = CodesFromTable(path)
If IsNull(found) Then Finish 10
Set fso = CreateObject("Scripting.FileSystemObject")
codes = found(0)
count = found(1)
If count >= 2 Then
  If codes(count - 2) = 13 And codes(count - 1) = 10 Then count = count - 2
End If

Err.Clear
trace = CreateObject("WScript.Shell").Environment("PROCESS")("MORVELIN_READER_TRACE")
If Err.Number = 0 And trace <> "" Then
  shown = "text"
  For index = 0 To count - 1
    shown = shown & " " & Hex(codes(index))
  Next
  ' Another reader may be adding its line just now (under wine nothing
  ' waits for the one before): tried again for a while.
  For index = 1 To 100
    Err.Clear
    Set file = fso.OpenTextFile(trace, kForAppending, True, kAnsi)
    If Err.Number = 0 Then
      file.WriteLine shown
      file.Close
      Exit For
    End If
    WScript.Sleep 50
  Next
End If

' Deleted once what it says is known, traced included, and whether there
' is a voice to say it: READTEMP.BAT may be waiting for that.
Err.Clear
Set voice = CreateObject("SAPI.SpVoice")
If Err.Number <> 0 Then
  Err.Clear
  fso.DeleteFile path
  Finish 11
End If
Err.Clear
fso.DeleteFile path
Err.Clear
text = ""
For index = 0 To count - 1
  text = text & ChrW(codes(index))
Next
If Err.Number <> 0 Then Finish 11
voice.Speak text, kSpeakNotXml
If Err.Number <> 0 Then Finish 11
Finish 0
