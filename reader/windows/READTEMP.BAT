@echo off
rem The reader of MORVELIN for Windows: reads MORVELIN.TMP in the current
rem folder aloud and prints nothing. readtemp.vbs speaks through the
rem system's speech (SAPI); where cscript or VBScript is missing, or SAPI
rem gives no voice, readtemp.ps1 tries PowerShell's System.Speech. Both
rem scripts stand beside this one.
rem
rem Each gets a copy of the text of its own, which it deletes once read:
rem MORVELIN.TMP itself is the program's again as soon as this returns,
rem even where a script runs on after that (under wine, cscript is no
rem console program, and nothing waits for it). The last line the VBScript
rem prints is "status N", read here to decide on the fallback.
rem
rem When no text can be spoken, the note file MORVELIN made for its run and
rem names in MORVELIN_NOTE_FILE (run by hand, without it:
rem %LOCALAPPDATA%\morvelin\reader-note) says so in two lines (what
rem happened, what to do), which MORVELIN shows after its run; the scripts
rem remove it when a text is spoken.
rem
rem MORVELIN.TMP is read only when it is a file, not a folder or a link (a
rem reparse point), and at most 1024 bytes long; otherwise nothing is spoken
rem and the note says why.
setlocal
if not exist MORVELIN.TMP goto done
set "speech_attributes="
set "speech_size="
for %%F in (MORVELIN.TMP) do set "speech_attributes=%%~aF"
for %%F in (MORVELIN.TMP) do set "speech_size=%%~zF"
if "%speech_attributes:~0,1%"=="d" goto not_a_file
if "%speech_attributes:~8,1%"=="l" goto not_a_file
if not defined speech_size goto not_a_file
if %speech_size% gtr 1024 goto too_large
call :copy vbs_copy
if errorlevel 1 goto done
set "status="
for /f "tokens=1,2" %%a in ('cscript //nologo "%~dp0readtemp.vbs" "%vbs_copy%" 2^>nul') do if "%%a"=="status" set "status=%%b"
if "%status%"=="0" goto done
if "%status%"=="10" goto done
if defined status goto fallback
rem Without a status the VBScript did not run, or (under wine only) it runs
rem on by itself: then it is waited for until it has read its copy.
reg query HKCU\Software\Wine >nul 2>&1
if errorlevel 1 goto unread
set /a tries=0
:wait
if not exist "%vbs_copy%" goto done
set /a tries+=1
if %tries% gtr 20 goto unread
ping -n 2 127.0.0.1 >nul 2>&1
goto wait
:unread
del "%vbs_copy%" >nul 2>&1
:fallback
call :copy ps_copy
if errorlevel 1 goto done
powershell -NoProfile -NonInteractive -ExecutionPolicy Bypass -File "%~dp0readtemp.ps1" "%ps_copy%" >nul 2>&1
set "ps_status=%errorlevel%"
if exist "%ps_copy%" del "%ps_copy%" >nul 2>&1
if "%ps_status%"=="0" goto done
if "%ps_status%"=="10" goto done
call :note
goto done

:not_a_file
call :note "the texts were not read aloud: MORVELIN.TMP in %CD% is a folder or a link, and only a file is read" "remove %CD%\MORVELIN.TMP; the program writes a new one for the next text"
goto done

:too_large
call :note "the texts were not read aloud: MORVELIN.TMP in %CD% holds %speech_size% bytes, more than the 1024 a text may have" "remove %CD%\MORVELIN.TMP; the program writes a new one for the next text"
goto done

rem The note that no text could be spoken (readtemp.vbs writes the same), or
rem the two lines given.
:note
set "note_file=%MORVELIN_NOTE_FILE%"
if defined note_file goto write_note
if not defined LOCALAPPDATA goto :eof
if not exist "%LOCALAPPDATA%\morvelin\" mkdir "%LOCALAPPDATA%\morvelin" >nul 2>&1
set "note_file=%LOCALAPPDATA%\morvelin\reader-note"
:write_note
if not "%~1"=="" goto given_note
> "%note_file%" echo the texts were not read aloud: Windows speech gave no voice
>> "%note_file%" echo add a voice in the speech settings; cscript or PowerShell must run
goto :eof
:given_note
> "%note_file%" echo %~1
>> "%note_file%" echo %~2
goto :eof

rem Copies MORVELIN.TMP to a new file in the temporary folder, whose name
rem goes into the variable named %1.
:copy
set "%1=%TEMP%\morvelin-%RANDOM%-%RANDOM%.tmp"
call copy /b /y MORVELIN.TMP "%%%1%%" >nul 2>&1
goto :eof

:done
endlocal
