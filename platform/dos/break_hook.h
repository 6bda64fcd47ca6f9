#ifndef MORVELIN_PLATFORM_DOS_BREAK_HOOK_H_
#define MORVELIN_PLATFORM_DOS_BREAK_HOOK_H_

#include "platform/dos/interrupts.h"

namespace morvelin {

// Catches Ctrl-Break (INT 1Bh, called by the BIOS) as a flag the keyboard
// reads, and keeps DOS from ending the program on Ctrl-C (INT 23h). DOS puts
// INT 23h back by itself when the program ends; INT 1Bh belongs to the BIOS
// and is restored here, also around a child program, which gets the
// system's own handling.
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

  // The vector the program found, to be put back at its end.
  FarAddress OriginalVector() const { return original_ctrl_break_; }

 private:
  FarAddress original_ctrl_break_;
  bool hooked_ = false;
};

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_DOS_BREAK_HOOK_H_
