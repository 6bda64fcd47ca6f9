#ifndef MORVELIN_DIALOGUE_DRIVER_H_
#define MORVELIN_DIALOGUE_DRIVER_H_

#include "console/command_interpreter.h"
#include "console/console.h"
#include "console/file_system.h"

namespace morvelin {

// The whole program: start-up screen, the prompt loop, the farewell and the
// end. Returns the exit code (always 0).
int RunDialogue(Console& console, FileSystem& files,
                CommandInterpreter& interpreter);

}  // namespace morvelin

#endif  // MORVELIN_DIALOGUE_DRIVER_H_
