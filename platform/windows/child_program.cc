#include "platform/windows/child_program.h"

#include "platform/windows/ctrl_handler.h"
#include "platform/windows/failure.h"
#include "platform/windows/files.h"
#include "platform/windows/keyboard.h"

namespace morvelin {
namespace {

constexpr size_t kLongPath = 32768;  // the longest a variable may be

wchar_t Upper(wchar_t unit) {
  return unit >= L'a' && unit <= L'z' ? static_cast<wchar_t>(unit - 32) : unit;
}

size_t Length(const wchar_t* text) {
  size_t length = 0;
  while (text[length] != L'\0') ++length;
  return length;
}

// Appends `text` at out[*at], keeping room for the final NUL.
bool Append(const wchar_t* text, wchar_t* out, size_t capacity, size_t* at) {
  for (size_t i = 0; text[i] != L'\0'; ++i) {
    // One unit stays reserved for the NUL: a capacity of 4 takes three characters. On failure the
    // text already copied has no terminator, so callers must discard the buffer.
    if (*at + 1 >= capacity) return false;
    out[(*at)++] = text[i];
  }
  out[*at] = L'\0';
  return true;
}

bool AppendAscii(const char* text, wchar_t* out, size_t capacity, size_t* at) {
  for (size_t i = 0; text[i] != '\0'; ++i) {
    if (*at + 1 >= capacity) return false;
    // Going through unsigned char keeps bytes from 0x80 up from being sign-extended where char is
    // signed.
    out[(*at)++] = static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
  }
  out[*at] = L'\0';
  return true;
}

// The environment entry's value when its name is `name` (upper case
// ASCII) in any case, else nullptr.
const wchar_t* ValueIfNamed(const wchar_t* entry, const wchar_t* name) {
  size_t i = 0;
  for (; name[i] != L'\0'; ++i) {
    // An entry shorter than the name stops here too, since its NUL differs from the letter
    // expected, so nothing past its end is read.
    if (Upper(entry[i]) != name[i]) return nullptr;
  }
  return entry[i] == L'=' ? entry + i + 1 : nullptr;
}

// The interpreter to run, into `out`.
bool FindInterpreter(wchar_t* out, size_t capacity) {
  LPWCH environment = GetEnvironmentStringsW();
  bool found = false;
  if (environment != nullptr) {
    const wchar_t* comspec = FindComspec(environment);
    size_t at = 0;
    out[0] = L'\0';
    // The value points into the environment block, so it must be copied before the block is freed.
    found = comspec != nullptr && Append(comspec, out, capacity, &at);
    FreeEnvironmentStringsW(environment);
    if (found) return true;
  }
  const UINT length = GetSystemDirectoryW(out, static_cast<UINT>(capacity));
  // When the buffer is too small, the call returns the size it needs, which is why a large result
  // counts as failure.
  if (length == 0 || length >= capacity) return false;
  size_t at = length;
  return Append(L"\\cmd.exe", out, capacity, &at);
}

// The running program's folder goes at the end of the PATH that children
// inherit, once.
void AddProgramFolderToPath() {
  // Static because each buffer takes 64 KB, a heavy load for the stack; the function is therefore
  // not reentrant.
  static wchar_t program[kLongPath];
  static wchar_t folder[kLongPath];
  static wchar_t path[kLongPath];
  static wchar_t new_path[kLongPath];
  const DWORD length = GetModuleFileNameW(nullptr, program, kLongPath);
  // A result equal to the buffer size means the name was truncated.
  if (length == 0 || length >= kLongPath) return;
  if (!FolderOf(program, folder, kLongPath)) return;
  const DWORD path_length = GetEnvironmentVariableW(L"PATH", path, kLongPath);
  if (path_length >= kLongPath) return;
  // An unset PATH leaves the buffer's contents unspecified, so it is made an empty string.
  if (path_length == 0) path[0] = L'\0';
  if (!PathWithFolder(path, folder, new_path, kLongPath)) return;
  SetEnvironmentVariableW(L"PATH", new_path);
}

}  // namespace

const wchar_t* FindComspec(const wchar_t* environment) {
  if (environment == nullptr) return nullptr;
  // Entries lie end to end, each with its own NUL; an empty one ends the block.
  for (const wchar_t* entry = environment; *entry != L'\0';
       entry += Length(entry) + 1) {
    const wchar_t* value = ValueIfNamed(entry, L"COMSPEC");
    if (value != nullptr) return value;
  }
  return nullptr;
}

bool BuildCommandLine(const wchar_t* interpreter, const char* script,
                      wchar_t* out, size_t capacity) {
  // A quote inside the name would end the quoted part of the command line early.
  for (size_t i = 0; interpreter[i] != L'\0'; ++i) {
    if (interpreter[i] == L'"') return false;
  }
  size_t at = 0;
  if (capacity == 0) return false;
  out[0] = L'\0';
  return Append(L"\"", out, capacity, &at) &&
         Append(interpreter, out, capacity, &at) &&
         Append(L"\" /C ", out, capacity, &at) &&
         AppendAscii(script, out, capacity, &at);
}

bool PathWithFolder(const wchar_t* path, const wchar_t* folder, wchar_t* out,
                    size_t capacity) {
  size_t at = 0;
  if (capacity == 0) return false;
  out[0] = L'\0';
  if (path != nullptr && path[0] != L'\0') {
    if (!Append(path, out, capacity, &at)) return false;
    // `C:\a` and `C:\a;` both give `C:\a;C:\b` for the folder `C:\b`. The path is not empty here,
    // so at - 1 is a valid index.
    if (out[at - 1] != L';' && !Append(L";", out, capacity, &at)) return false;
  }
  return Append(folder, out, capacity, &at);
}

bool FolderOf(const wchar_t* program, wchar_t* out, size_t capacity) {
  size_t last = 0;
  bool has_separator = false;
  for (size_t i = 0; program[i] != L'\0'; ++i) {
    if (program[i] == L'\\' || program[i] == L'/') {
      last = i;
      has_separator = true;
    }
  }
  if (!has_separator || last + 1 > capacity) return false;
  // "C:\morvelin.exe" keeps its root: "C:\".
  size_t keep = last;
  // For `C:\morvelin.exe` the last separator is at 2, so 3 characters are kept; for `\x.exe` it is
  // at 0, so 1 is kept. `C:\bin\x.exe` keeps 6, giving `C:\bin`.
  if (keep == 0 || (keep == 2 && program[1] == L':')) ++keep;
  if (keep + 1 > capacity) return false;
  for (size_t i = 0; i < keep; ++i) out[i] = program[i];
  out[keep] = L'\0';
  return true;
}

ChildProgram::ChildProgram(ConsoleKeyboard* keyboard,
                           const WindowsFileSystem* files)
    : keyboard_(keyboard), files_(files) {
  AddProgramFolderToPath();
}

Failure ChildProgram::RunScript(const char* script_name) {
  if (files_ != nullptr && files_->TurnGivenUp()) return Failure::kNone;
  static wchar_t interpreter[kLongPath];
  static wchar_t command_line[kLongPath];
  if (!FindInterpreter(interpreter, kLongPath) ||
      !BuildCommandLine(interpreter, script_name, command_line, kLongPath)) {
    return Failure::kIllegalFunctionCall;
  }
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};

  SetChildRunning(true);
  if (keyboard_ != nullptr) keyboard_->HandOver();
  // Inheritable handles only: the standard handles, when redirected.
  const BOOL started =
      CreateProcessW(interpreter, command_line, nullptr, nullptr, TRUE, 0,
                     nullptr, nullptr, &startup, &process);
  const DWORD error = started ? 0 : GetLastError();
  if (started) {
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  if (keyboard_ != nullptr) keyboard_->TakeBack();
  SetChildRunning(false);
  return FailureFromWin32Error(error, SystemStep::kSpawn);
}

}  // namespace morvelin
