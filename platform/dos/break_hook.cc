#include "platform/dos/break_hook.h"

#include <cstdint>

#include "platform/dos/far_memory.h"

extern "C" {
void ctrl_break_handler();
void ctrl_c_handler();
void termination_handler();
extern volatile uint8_t ctrl_break_pressed;
// Read by termination_handler, which runs with no C++ around it.
extern morvelin::FarAddress original_ctrl_break;
extern morvelin::FarAddress parent_terminate_address;
}

namespace morvelin {
namespace {

constexpr uint8_t kCtrlBreakVector = 0x1B;
constexpr uint8_t kCtrlCVector = 0x23;
// The terminate address in the program segment prefix, offset then segment.
constexpr uint16_t kTerminateAddressOffset = 0x0A;

FarAddress TerminateAddress() {
  const uint16_t psp = DataSegment();  // tiny model
  return {FarReadWord(psp, kTerminateAddressOffset),
          FarReadWord(psp, kTerminateAddressOffset + 2)};
}

void SetTerminateAddress(FarAddress address) {
  const uint16_t psp = DataSegment();
  FarWriteWord(psp, kTerminateAddressOffset, address.offset);
  FarWriteWord(psp, kTerminateAddressOffset + 2, address.segment);
}

}  // namespace

BreakHook::BreakHook() : parent_terminate_address_(TerminateAddress()) {
  original_ctrl_break = GetInterruptVector(kCtrlBreakVector);
  parent_terminate_address = parent_terminate_address_;
  SetTerminateAddress(HandlerAddress(termination_handler));
  SetInterruptVector(kCtrlCVector, HandlerAddress(ctrl_c_handler));
  Resume();
}

BreakHook::~BreakHook() {
  Suspend();
  SetTerminateAddress(parent_terminate_address_);
}

bool BreakHook::TakeBreak() {
  if (ctrl_break_pressed == 0) return false;
  ctrl_break_pressed = 0;
  return true;
}

void BreakHook::Suspend() {
  if (!hooked_) return;
  SetInterruptVector(kCtrlBreakVector, original_ctrl_break);
  hooked_ = false;
}

void BreakHook::Resume() {
  if (hooked_) return;
  SetInterruptVector(kCtrlBreakVector, HandlerAddress(ctrl_break_handler));
  hooked_ = true;
}

}  // namespace morvelin
