@echo off
rem The reader of MORVELIN for Windows: reads MORVELIN.TMP in the current
rem folder aloud and prints nothing. readtemp.vbs speaks through the
rem system's speech (SAPI); where cscript or VBScript is missing, or SAPI
rem gives no voice, readtemp.ps1 tries PowerShell's System.Speech. Both
rem scripts stand beside this one. With MORVELIN_READER_TRACE naming a
rem file, readtemp.vbs writes there the characters it read, in hex.
setlocal
if defined MORVELIN_READER_TRACE goto traced
cscript //nologo //B "%~dp0readtemp.vbs" >nul 2>&1
goto spoken
:traced
cscript //nologo "%~dp0readtemp.vbs" >>"%MORVELIN_READER_TRACE%"
:spoken
if not errorlevel 1 goto done
if %errorlevel% equ 10 goto done
powershell -NoProfile -NonInteractive -ExecutionPolicy Bypass -File "%~dp0readtemp.ps1" >nul 2>&1
:done
endlocal
