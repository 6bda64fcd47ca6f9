#ifndef MORVELIN_PLATFORM_DOS_CHILD_PROGRAM_H_
#define MORVELIN_PLATFORM_DOS_CHILD_PROGRAM_H_

#include "console/command_interpreter.h"
#include "platform/dos/break_hook.h"

namespace morvelin {

// Runs a batch script as "COMSPEC /C script" through EXEC. The interpreter
// is the first environment entry that begins with "COMSPEC=" (compared
// case-sensitively), else "\COMMAND.COM" on the current drive; the child
// gets a copy of the program's environment.
class ChildProgram final : public CommandInterpreter {
 public:
  explicit ChildProgram(BreakHook& break_hook) : break_hook_(break_hook) {}

  Failure RunScript(const char* script_name) override;

 private:
  BreakHook& break_hook_;
};

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_DOS_CHILD_PROGRAM_H_
