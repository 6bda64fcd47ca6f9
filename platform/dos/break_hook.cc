#include "platform/dos/break_hook.h"

#include <cstdint>

#include "platform/dos/far_memory.h"

extern "C" {
void ctrl_break_handler();
void ctrl_c_handler();
extern volatile uint8_t ctrl_break_pressed;
}

namespace morvelin {
namespace {

constexpr uint8_t kCtrlBreakVector = 0x1B;
constexpr uint8_t kCtrlCVector = 0x23;
// The parent's INT 23h vector in the program segment prefix, which DOS
// installs again when the program ends.
constexpr uint16_t kParentCtrlCOffset = 0x0E;

FarAddress ParentCtrlCVector() {
  const uint16_t psp = DataSegment();  // tiny model
  FarAddress address;
  address.offset = FarReadWord(psp, kParentCtrlCOffset);
  address.segment = FarReadWord(psp, kParentCtrlCOffset + 2);
  return address;
}

}  // namespace

BreakHook::BreakHook()
    : original_ctrl_break_(GetInterruptVector(kCtrlBreakVector)) {
  Resume();
}

BreakHook::~BreakHook() { Suspend(); }

bool BreakHook::TakeBreak() {
  if (ctrl_break_pressed == 0) return false;
  ctrl_break_pressed = 0;
  return true;
}

void BreakHook::Suspend() {
  if (!hooked_) return;
  SetInterruptVector(kCtrlBreakVector, original_ctrl_break_);
  SetInterruptVector(kCtrlCVector, ParentCtrlCVector());
  hooked_ = false;
}

void BreakHook::Resume() {
  if (hooked_) return;
  SetInterruptVector(kCtrlBreakVector, HandlerAddress(ctrl_break_handler));
  SetInterruptVector(kCtrlCVector, HandlerAddress(ctrl_c_handler));
  hooked_ = true;
}

}  // namespace morvelin
