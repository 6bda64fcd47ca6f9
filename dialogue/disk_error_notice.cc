#include "dialogue/disk_error_notice.h"

namespace morvelin {

void DiskErrorNotice::Print(Console& console) const {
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
}

}  // namespace morvelin
