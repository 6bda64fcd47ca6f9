#ifndef MORVELIN_DIALOGUE_SESSION_H_
#define MORVELIN_DIALOGUE_SESSION_H_

#include "console/command_interpreter.h"
#include "console/console.h"
#include "console/file_system.h"
#include "console/output_file.h"
#include "dialogue/disk_error_notice.h"

namespace morvelin {

// Everything one run of the dialogue works with. There is one of these per
// run, so there is one disk-error notice flag for the whole program.
struct Session {
  Session(Console& console_in, FileSystem& files_in,
          CommandInterpreter& interpreter_in)
      : console(console_in),
        files(files_in),
        interpreter(interpreter_in),
        speech_file(files_in) {}

  Console& console;
  FileSystem& files;
  CommandInterpreter& interpreter;
  OutputFile speech_file;
  DiskErrorNotice notice;
};

}  // namespace morvelin

#endif  // MORVELIN_DIALOGUE_SESSION_H_
