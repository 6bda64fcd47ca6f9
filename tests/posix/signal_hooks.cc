// The signal handlers' hooks, set for every test as main() sets them, so
// that the parts tested together behave as they do in the program.

#include "platform/posix/files.h"
#include "platform/posix/job_control.h"
#include "platform/posix/signals.h"

namespace morvelin {
namespace {

[[maybe_unused]] const bool hooks_set = [] {
  SetSignalHooks({PassInterruptToReader, StopReaderForProgram,
                  EndReaderBeforeExit, RemoveLeftoverFile});
  return true;
}();

}  // namespace
}  // namespace morvelin
