/*
 * Points the PSP's terminate address at early_end_handler and leaves that handler its values in
 * globals.
 */
#include "platform/dos/early_end_hook.h"

#include "platform/dos/program_segment_prefix.h"

extern "C" {
void early_end_handler();
// Read by early_end_handler, which runs with no C++ around it.
extern morvelin::FarAddress early_end_ctrl_break;
extern uint16_t early_end_cursor_shape;
extern morvelin::FarAddress early_end_parent;
}

namespace morvelin {

EarlyEndHook::EarlyEndHook(FarAddress ctrl_break_vector, uint16_t cursor_shape)
    : parent_(ReadPspAddress(PspField::kTerminateAddress)) {
  early_end_ctrl_break = ctrl_break_vector;
  early_end_cursor_shape = cursor_shape;
  early_end_parent = parent_;
  // Set last, since DOS may enter the handler from here on.
  WritePspAddress(PspField::kTerminateAddress,
                  HandlerAddress(early_end_handler));
}

// Puts the parent's address back, so a normal end bypasses the handler.
EarlyEndHook::~EarlyEndHook() {
  WritePspAddress(PspField::kTerminateAddress, parent_);
}

}  // namespace morvelin
