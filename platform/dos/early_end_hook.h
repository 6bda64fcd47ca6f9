#ifndef MORVELIN_PLATFORM_DOS_EARLY_END_HOOK_H_
#define MORVELIN_PLATFORM_DOS_EARLY_END_HOOK_H_

#include <cstdint>

#include "platform/dos/interrupts.h"

namespace morvelin {

// While it exists, an end of the program that DOS forces (an "abort" from
// a critical error) still puts back the Ctrl-Break vector and the cursor
// shape the program found; the program's normal end does that itself.
class EarlyEndHook {
 public:
  EarlyEndHook(FarAddress ctrl_break_vector, uint16_t cursor_shape);
  ~EarlyEndHook();
  EarlyEndHook(const EarlyEndHook&) = delete;
  EarlyEndHook& operator=(const EarlyEndHook&) = delete;

 private:
  FarAddress parent_;
};

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_DOS_EARLY_END_HOOK_H_
