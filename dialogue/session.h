#ifndef MORVELIN_DIALOGUE_SESSION_H_
#define MORVELIN_DIALOGUE_SESSION_H_

#include <cstdint>

#include "console/command_interpreter.h"
#include "console/console.h"
#include "console/failure.h"
#include "console/file_system.h"
#include "console/output_file.h"
#include "dialogue/disk_error_notice.h"

namespace morvelin {

// What the dialogue does after a failure has been routed.
enum class Flow : uint8_t {
  kContinue,    // carry on with the next step
  kEndProgram,  // the program has ended; unwind and exit
};

// Everything one run of the dialogue works with. There is one of these per
// run, so there is one disk-error notice flag for the whole program.
struct Session {
  Session(Console& console_in, FileSystem& files_in,
          CommandInterpreter& interpreter_in)
      : console(console_in),
        files(files_in),
        interpreter(interpreter_in),
        speech_file(files_in) {}

  // Routes a failure (not kNone): while the notice is armed it is printed
  // and the caller goes on with its next step; otherwise the program ends
  // through the console's fatal end, which reports `site`.
  Flow Fail(Failure failure, FailureSite site);
  // The outcome of one step: kNone carries on, anything else is routed.
  Flow Check(Failure outcome, FailureSite site);

  Console& console;
  FileSystem& files;
  CommandInterpreter& interpreter;
  OutputFile speech_file;
  DiskErrorNotice notice;
};

}  // namespace morvelin

#endif  // MORVELIN_DIALOGUE_SESSION_H_
