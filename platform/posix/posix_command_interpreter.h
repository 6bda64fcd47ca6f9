#ifndef MORVELIN_PLATFORM_POSIX_POSIX_COMMAND_INTERPRETER_H_
#define MORVELIN_PLATFORM_POSIX_POSIX_COMMAND_INTERPRETER_H_

#include "console/command_interpreter.h"
#include "platform/posix/terminal_mode.h"
#include "platform/posix/terminal_screen.h"

namespace morvelin {

// Runs a script through the program the environment's first "COMSPEC="
// entry names, as `program /C script`, or else through /bin/sh as
// `sh -c script`. The child shares the terminal, which it gets in the
// settings the program found it in; while it runs the
// program ignores SIGINT and SIGQUIT, as system() does, and afterwards takes
// the terminal back into raw mode without dropping keys typed meanwhile.
class PosixCommandInterpreter final : public CommandInterpreter {
 public:
  // Either may be null: no terminal to hand over.
  PosixCommandInterpreter(TerminalMode* mode, TerminalScreen* screen)
      : mode_(mode), screen_(screen) {}

  Failure RunScript(const char* script_name) override;

 private:
  TerminalMode* mode_;
  TerminalScreen* screen_;
};

// The value of the first environment entry that begins with "COMSPEC=",
// compared case-sensitively, or nullptr.
const char* FindComspec(char* const* environment);

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_POSIX_POSIX_COMMAND_INTERPRETER_H_
