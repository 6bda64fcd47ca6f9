#ifndef MORVELIN_DIALOGUE_DISK_ERROR_NOTICE_H_
#define MORVELIN_DIALOGUE_DISK_ERROR_NOTICE_H_

#include "console/console.h"

namespace morvelin {

// The three-line notice that keeps a failing speech hand-off from ending the
// program. It is armed only while a hand-off runs; Session::Fail looks at
// that to choose between the notice and the console's fatal end.
class DiskErrorNotice {
 public:
  void Arm() { armed_ = true; }
  void Disarm() { armed_ = false; }
  bool IsArmed() const { return armed_; }

  // Prints the notice at the cursor in the current colours.
  void Print(Console& console) const;

 private:
  bool armed_ = false;
};

}  // namespace morvelin

#endif  // MORVELIN_DIALOGUE_DISK_ERROR_NOTICE_H_
