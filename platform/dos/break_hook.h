#ifndef MORVELIN_PLATFORM_DOS_BREAK_HOOK_H_
#define MORVELIN_PLATFORM_DOS_BREAK_HOOK_H_

#include "platform/dos/interrupts.h"

namespace morvelin {

// Catches Ctrl-Break (INT 1Bh, called by the BIOS) as a flag the keyboard
// reads, and keeps DOS from ending the program on Ctrl-C (INT 23h). Both are
// put back while suspended, around a child program, which so gets the
// system's own handling: INT 1Bh as the program found it (it belongs to the
// BIOS, and nobody else restores it), INT 23h as the parent's vector in the
// program segment prefix (DOS also installs that one when the program
// ends).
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
