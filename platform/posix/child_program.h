#ifndef MORVELIN_PLATFORM_POSIX_CHILD_PROGRAM_H_
#define MORVELIN_PLATFORM_POSIX_CHILD_PROGRAM_H_

#include "console/command_interpreter.h"
#include "platform/posix/terminal_mode.h"

namespace morvelin {

class PosixFileSystem;

// Runs a script through the program the environment's first "COMSPEC="
// entry names, as `program /C script`. Without COMSPEC the script itself is
// run, found on PATH, beside the program or in its ../libexec/morvelin
// (reader_lookup.h); a script without "#!" is run by
// /bin/sh. No script anywhere is no failure: nothing runs, and an end-of-run
// note says so. The child runs as a job of the terminal (job_control.h), in
// the settings the program found it in except that typed keys are not
// echoed; afterwards the terminal is raw again, keys typed meanwhile kept.
// The screen needs nothing from here: the console flushes it before the
// child and asks for the cursor afterwards (Screen::ReadCursor).
class ChildProgram final : public CommandInterpreter {
 public:
  // `mode` null: no terminal to hand over. `files`, if given, may have
  // given up the hand-off's turn (PosixFileSystem::TurnGivenUp); then
  // nothing is run.
  explicit ChildProgram(TerminalMode* mode,
                        const PosixFileSystem* files = nullptr)
      : mode_(mode), files_(files) {}

  Failure RunScript(const char* script_name) override;

 private:
  // Runs `path` with `argv` in a process group of its own and waits until
  // it ends; the errno of a failed start, or 0. With
  // `plain_script_to_shell`, a file without "#!" is run by /bin/sh.
  int RunAndWait(const char* path, char* const argv[],
                 bool plain_script_to_shell);

  TerminalMode* mode_;
  const PosixFileSystem* files_;
};

// The value of the first environment entry that begins with "COMSPEC=",
// compared case-sensitively, or nullptr.
const char* FindComspec(char* const* environment);

// For tests: called once the child has ended and the program has the
// terminal back from it, before raw mode is set again, the one moment a
// Ctrl-C meant for the child can come as a SIGINT to the program.
void SetAfterChildHook(void (*hook)());

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_POSIX_CHILD_PROGRAM_H_
