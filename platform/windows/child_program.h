#ifndef MORVELIN_PLATFORM_WINDOWS_CHILD_PROGRAM_H_
#define MORVELIN_PLATFORM_WINDOWS_CHILD_PROGRAM_H_

#include <windows.h>

#include <cstddef>

#include "console/command_interpreter.h"

namespace morvelin {

class ConsoleKeyboard;
class WindowsFileSystem;

// Runs a script as `"<interpreter>" /C <script>` and waits for it. The
// interpreter is the one the environment's COMSPEC names, whatever the
// case of that name (Windows keeps it as "ComSpec"), else cmd.exe in the
// system folder. The child shares the console, which it gets in the input
// mode the program found; Ctrl-C and Ctrl-Break are its own meanwhile. The
// folder of the running program is appended to the PATH the child
// inherits, so a READTEMP.BAT installed beside the program is found.
class ChildProgram final : public CommandInterpreter {
 public:
  // `keyboard` is null when the input is not the console. `files`, if
  // given, may have given up the hand-off's turn
  // (WindowsFileSystem::TurnGivenUp); then nothing is run.
  explicit ChildProgram(ConsoleKeyboard* keyboard,
                        const WindowsFileSystem* files = nullptr);

  Failure RunScript(const char* script_name) override;

 private:
  ConsoleKeyboard* keyboard_;
  const WindowsFileSystem* files_;
};

// Pure pieces, for the tests.

// The value of the first entry of an environment block ("NAME=value\0",
// ..., "\0") whose name is COMSPEC in any case, or nullptr.
const wchar_t* FindComspec(const wchar_t* environment);

// `"<interpreter>" /C <script>` into `out`; false when it does not fit or
// the interpreter's name holds a quote.
bool BuildCommandLine(const wchar_t* interpreter, const char* script,
                      wchar_t* out, size_t capacity);

// The PATH for the child: `path` (may be null or empty), then `folder`
// after a ';'. False when it does not fit.
bool PathWithFolder(const wchar_t* path, const wchar_t* folder, wchar_t* out,
                    size_t capacity);

// The folder part of a program's full name, without the last separator.
// False when the name has no folder.
bool FolderOf(const wchar_t* program, wchar_t* out, size_t capacity);

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_WINDOWS_CHILD_PROGRAM_H_
