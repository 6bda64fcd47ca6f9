#ifndef MORVELIN_PLATFORM_DOS_BREAK_HOOK_H_
#define MORVELIN_PLATFORM_DOS_BREAK_HOOK_H_

#include "platform/dos/interrupts.h"

namespace morvelin {

// Catches Ctrl-Break (INT 1Bh, called by the BIOS) as a flag the keyboard
// reads, and keeps DOS from ending the program on Ctrl-C (INT 23h). DOS puts
// INT 23h back by itself when the program ends; INT 1Bh belongs to the BIOS
// and is restored here, also around a child program, which gets the
// system's own handling, and also when DOS ends the program before its end
// (through the program's terminate address).
class BreakHook {
 public:
  BreakHook();
  ~BreakHook();
  BreakHook(const BreakHook&) = delete;
  BreakHook& operator=(const BreakHook&) = delete;

  // Whether Ctrl-Break was pressed since the last call.
  bool TakeBreak();

  void Suspend();
  void Resume();

 private:
  FarAddress parent_terminate_address_;
  bool hooked_ = false;
};

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_DOS_BREAK_HOOK_H_
