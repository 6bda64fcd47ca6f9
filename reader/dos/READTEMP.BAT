@echo off
rem READTEMP.BAT for MORVELIN on MS-DOS.
rem
rem MORVELIN runs this script once for every text it has to say, through the
rem command interpreter (COMSPEC /C READTEMP.BAT), and waits until it ends.
rem The text is in MORVELIN.TMP in the current directory: CP437 bytes and a
rem CR LF. MORVELIN deletes the file itself when the script has ended, so
rem leave it in place.
rem
rem Add the command that starts your speech reader for the Sound Blaster
rem card at the end of this file, with the text file as its input, for
rem example:
rem   C:\SPEECH\READER.EXE MORVELIN.TMP
rem Anything the script prints appears on MORVELIN's screen, where the
rem cursor is. As it is, the script says nothing.
rem
rem DOS versions before 3.3 do not know the @ of the first line: there, make
rem it  echo off  instead.
