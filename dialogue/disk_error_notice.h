#ifndef MORVELIN_DIALOGUE_DISK_ERROR_NOTICE_H_
#define MORVELIN_DIALOGUE_DISK_ERROR_NOTICE_H_

#include "console/console.h"
#include "console/failure.h"

namespace morvelin {

// What the dialogue does after a failure has been dealt with.
enum class Flow : uint8_t {
  kContinue,    // carry on with the next step
  kEndProgram,  // the program has ended; unwind and exit
};

// Keeps a failing speech hand-off from ending the program. While armed, a
// failure prints the three-line notice at the cursor and the caller goes on
// with its next step; while disarmed, a failure takes the console's fatal end.
class DiskErrorNotice {
 public:
  void Arm() { armed_ = true; }
  void Disarm() { armed_ = false; }
  bool IsArmed() const { return armed_; }

  // kNone passes through untouched.
  Flow Handle(Console& console, Failure failure, FailureSite site);

 private:
  bool armed_ = false;
};

}  // namespace morvelin

#endif  // MORVELIN_DIALOGUE_DISK_ERROR_NOTICE_H_
