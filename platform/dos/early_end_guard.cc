#include "platform/dos/early_end_guard.h"

#include "platform/dos/far_memory.h"

extern "C" {
void early_end_handler();
// Read by early_end_handler, which runs with no C++ around it.
extern morvelin::FarAddress early_end_ctrl_break;
extern uint16_t early_end_cursor_shape;
extern morvelin::FarAddress early_end_parent;
}

namespace morvelin {
namespace {

// The terminate address in the program segment prefix, offset then segment.
constexpr uint16_t kTerminateAddressOffset = 0x0A;

FarAddress TerminateAddress() {
  const uint16_t psp = DataSegment();  // tiny model
  FarAddress address;
  address.offset = FarReadWord(psp, kTerminateAddressOffset);
  address.segment = FarReadWord(psp, kTerminateAddressOffset + 2);
  return address;
}

void SetTerminateAddress(FarAddress address) {
  const uint16_t psp = DataSegment();
  FarWriteWord(psp, kTerminateAddressOffset, address.offset);
  FarWriteWord(psp, kTerminateAddressOffset + 2, address.segment);
}

}  // namespace

EarlyEndGuard::EarlyEndGuard(FarAddress ctrl_break_vector,
                             uint16_t cursor_shape)
    : parent_(TerminateAddress()) {
  early_end_ctrl_break = ctrl_break_vector;
  early_end_cursor_shape = cursor_shape;
  early_end_parent = parent_;
  SetTerminateAddress(HandlerAddress(early_end_handler));
}

EarlyEndGuard::~EarlyEndGuard() { SetTerminateAddress(parent_); }

}  // namespace morvelin
