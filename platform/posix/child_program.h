#ifndef MORVELIN_PLATFORM_POSIX_CHILD_PROGRAM_H_
#define MORVELIN_PLATFORM_POSIX_CHILD_PROGRAM_H_

#include <signal.h>

#include <string>

#include "console/command_interpreter.h"
#include "platform/posix/terminal_mode.h"

namespace morvelin {

class PosixFileSystem;

// Runs a script through the program the environment's first "COMSPEC="
// entry names, as `program /C script`. Without COMSPEC the script itself is
// run, found on PATH or else beside the running program (FindReaderScript);
// a script without "#!" is run by /bin/sh. No script anywhere is no
// failure: nothing runs, and an end-of-run note says so.
//
// The child gets a process group of its own, which is the terminal's
// foreground group while it runs, so that Ctrl-C and Ctrl-Z typed then
// reach it and whatever it starts. The terminal has the settings the
// program found it in, except that typed keys are not echoed; afterwards
// the program takes the terminal back into raw mode without dropping keys
// typed meanwhile. When the child's group stops, the program stops too, and
// when continued it continues the group. Signals the program gets meanwhile
// are passed on to the group (see the functions below).
//
// The screen needs nothing from here: the console flushes it before the
// child, so the child finds the terminal as the last write left it, and
// asks it for the cursor afterwards (Screen::ReadCursor), which is where
// the screen forgets whatever the child may have changed.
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

// Where the script `name` is run from without COMSPEC: the first
// executable regular file of that name in a directory of `path_variable`
// (a PATH value; null or empty: none), else in `program_directory` (null or
// empty: none). Empty and relative PATH entries are skipped: the current
// directory is never searched. False if there is none.
bool FindReaderScript(const char* name, const char* path_variable,
                      const char* program_directory, std::string* found);

// The directory of the running program, from /proc/self/exe where there is
// one, else from `argv0` when it holds a '/'. Call once at the start,
// before the current directory changes; empty when it cannot be told.
void RememberProgramDirectory(const char* argv0);
const std::string& ProgramDirectory();

// For tests: called once the child has ended and the program has the
// terminal back from it, before raw mode is set again.
void SetAfterChildHook(void (*hook)());

// For the signal handlers while a child runs; all async-signal-safe.
// SIGINT: passed on to the child's group. True if a child runs.
bool PassInterruptToReader();
// SIGTSTP: the child's group is stopped; the program's wait sees it and
// stops the program with it. True if a running child was stopped.
bool StopReaderForProgram();
// A signal that ends the program: passed on to the child's group (which is
// continued, should it be stopped), then a short bounded wait for the group
// to end, SIGKILL for what is left, and the terminal back to the program.
// Nothing when no child runs.
void EndReaderBeforeExit(int signal_number);

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_POSIX_CHILD_PROGRAM_H_
