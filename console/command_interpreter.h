#ifndef MORVELIN_CONSOLE_COMMAND_INTERPRETER_H_
#define MORVELIN_CONSOLE_COMMAND_INTERPRETER_H_

#include "console/failure.h"

namespace morvelin {

// Runs a batch script through the system's command interpreter (the one the
// environment's COMSPEC names, else the platform's default) on the same
// screen, and waits for it to end. The script's own exit status is not a
// failure; only failing to start the interpreter is.
class CommandInterpreter {
 public:
  virtual Failure RunScript(const char* script_name) = 0;

 protected:
  ~CommandInterpreter() = default;
};

}  // namespace morvelin

#endif  // MORVELIN_CONSOLE_COMMAND_INTERPRETER_H_
