#include "dialogue/disk_error_notice.h"

namespace morvelin {

Flow DiskErrorNotice::Handle(Console& console, Failure failure,
                             FailureSite site) {
  if (failure == Failure::kNone) return Flow::kContinue;
  if (!armed_) {
    console.FatalEnd(failure, site);
    return Flow::kEndProgram;
  }
  // The speech file is written through its own handle, never in place of the
  // screen, so output is already back on the screen here.
  console.Print(
      "An error was encountered attempting to write to your disk.   Either "
      "your disk",
      true);
  console.Print(
      "is write protected, non writeable media, or full.  Please correct the "
      "problem",
      true);
  console.Print("before continuing to use this program.  Thank you, Quenvale",
                true);
  return Flow::kContinue;
}

}  // namespace morvelin
