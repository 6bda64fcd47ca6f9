/*
 * Swaps the two break vectors in and out, with hooked_ recording which set is installed so that a
 * repeated Suspend() or Resume() changes nothing.
 */
#include "platform/dos/break_hook.h"

#include <cstdint>

#include "platform/dos/program_segment_prefix.h"

extern "C" {
void ctrl_break_handler();
void ctrl_c_handler();
extern volatile uint8_t ctrl_break_pressed;
}

namespace morvelin {
namespace {

constexpr uint8_t kCtrlBreakVector = 0x1B;
constexpr uint8_t kCtrlCVector = 0x23;

}  // namespace

BreakHook::BreakHook()
    : original_ctrl_break_(GetInterruptVector(kCtrlBreakVector)) {
  // Comes after the old vector is saved; otherwise the program's own handler would be restored
  // later.
  Resume();
}

BreakHook::~BreakHook() { Suspend(); }

bool BreakHook::TakeBreak() {
  if (ctrl_break_pressed == 0) return false;
  // Clearing the flag reports a press once; several presses between calls count as one.
  ctrl_break_pressed = 0;
  return true;
}

void BreakHook::Suspend() {
  if (!hooked_) return;
  SetInterruptVector(kCtrlBreakVector, original_ctrl_break_);
  SetInterruptVector(kCtrlCVector,
                     ReadPspAddress(PspField::kParentCtrlCVector));
  hooked_ = false;
}

void BreakHook::Resume() {
  if (hooked_) return;
  SetInterruptVector(kCtrlBreakVector, HandlerAddress(ctrl_break_handler));
  SetInterruptVector(kCtrlCVector, HandlerAddress(ctrl_c_handler));
  hooked_ = true;
}

}  // namespace morvelin
