// Makes the console's screen buffer 100 rows tall (the window stays as it
// is), as a console with a scrollback has it, then runs the command line
// that follows and ends with its exit code. Exit 99 when the buffer or the
// command cannot be had.

#include <windows.h>

int wmain() {
  HANDLE output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info = {};
  if (output == INVALID_HANDLE_VALUE ||
      !GetConsoleScreenBufferInfo(output, &info)) {
    return 99;
  }
  const COORD size = {info.dwSize.X, 100};
  if (!SetConsoleScreenBufferSize(output, size)) return 99;
  // The command line after this program's own name.
  wchar_t* command = GetCommandLineW();
  bool quoted = false;
  while (*command != L'\0' && (quoted || *command != L' ')) {
    if (*command == L'"') quoted = !quoted;
    ++command;
  }
  while (*command == L' ') ++command;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr,
                      nullptr, &startup, &process)) {
    return 99;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 99;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}
