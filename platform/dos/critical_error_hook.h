#ifndef MORVELIN_PLATFORM_DOS_CRITICAL_ERROR_HOOK_H_
#define MORVELIN_PLATFORM_DOS_CRITICAL_ERROR_HOOK_H_

#include <cstdint>

namespace morvelin {

// Turns the critical errors of disks and devices into failed DOS calls on
// DOS 3.10 and later, where the system allows it (INT 24h). DOS puts the
// vector back by itself when the program ends. On older versions the
// system's own handler stays and asks the user.
class CriticalErrorHook {
 public:
  CriticalErrorHook();

  // Forgets an error noted before the next DOS call.
  void Reset();
  // The DOS error code (13h to 1Fh) behind a call that failed with error
  // 53h, "fail on INT 24h"; 53h itself if none was noted.
  uint16_t TakeError();
};

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_DOS_CRITICAL_ERROR_HOOK_H_
