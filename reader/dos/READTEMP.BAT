@echo off
rem READTEMP.BAT for MORVELIN on MS-DOS.
rem
rem MORVELIN runs this script once for every text it has to say, through the
rem command interpreter (COMSPEC /C READTEMP.BAT), and waits until it ends.
rem The text is in MORVELIN.TMP in the current directory: CP437 bytes and a
rem CR LF. MORVELIN deletes the file itself when the script has ended, so
rem leave it in place.
rem
rem SPEAK.COM, MORVELIN's own speech reader, reads it aloud through the Sound
rem Blaster card that the BLASTER variable names (A220 I7 D1 if unset).
rem Keep SPEAK.COM next to this script; without it the script says nothing.
rem To use another reader, replace the last line, for example with
rem   C:\SPEECH\READER.EXE MORVELIN.TMP
rem Anything the script prints appears on MORVELIN's screen, where the
rem cursor is.
rem
rem DOS versions before 3.3 do not know the @ of the first line: there, make
rem it  echo off  instead.
if exist SPEAK.COM SPEAK MORVELIN.TMP
