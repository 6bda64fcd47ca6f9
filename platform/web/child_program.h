#ifndef MORVELIN_PLATFORM_WEB_CHILD_PROGRAM_H_
#define MORVELIN_PLATFORM_WEB_CHILD_PROGRAM_H_

#include "console/command_interpreter.h"
#include "platform/web/files.h"

namespace morvelin {

// The page's reader: "running READTEMP.BAT" reads MORVELIN.TMP from the
// page's files and speaks it, with the program's own speech engine through
// the page's audio, or with the browser's voices when the page was opened
// with ?voice=browser. Returns once the last sample has played, or at once
// when Ctrl-C stops the speech. As the reader on the other systems, it
// speaks nothing of a file that is missing or longer than 1 KiB.
class WebCommandInterpreter final : public CommandInterpreter {
 public:
  explicit WebCommandInterpreter(const WebFileSystem& files) : files_(files) {}

  Failure RunScript(const char* script_name) override;

 private:
  const WebFileSystem& files_;
};

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_WEB_CHILD_PROGRAM_H_
