#ifndef MORVELIN_PLATFORM_POSIX_CHILD_PROGRAM_H_
#define MORVELIN_PLATFORM_POSIX_CHILD_PROGRAM_H_

#include "console/command_interpreter.h"
#include "platform/posix/terminal_mode.h"

namespace morvelin {

// Runs a script through the program the environment's first "COMSPEC="
// entry names, as `program /C script`, or else through /bin/sh as
// `sh -c script`. The child shares the terminal, which it gets in the
// settings the program found it in; while it runs the program ignores
// SIGINT and SIGQUIT, as system() does, and afterwards takes the terminal
// back into raw mode without dropping keys typed meanwhile.
//
// The screen needs nothing from here: the console flushes it before the
// child, so the child finds the terminal as the last write left it, and
// asks it for the cursor afterwards (Screen::ReadCursor), which is where
// the screen forgets whatever the child may have changed.
class PosixCommandInterpreter final : public CommandInterpreter {
 public:
  // `mode` null: no terminal to hand over.
  explicit PosixCommandInterpreter(TerminalMode* mode) : mode_(mode) {}

  Failure RunScript(const char* script_name) override;

 private:
  TerminalMode* mode_;
};

// The value of the first environment entry that begins with "COMSPEC=",
// compared case-sensitively, or nullptr.
const char* FindComspec(char* const* environment);

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_POSIX_CHILD_PROGRAM_H_
