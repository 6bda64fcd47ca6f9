/*
 * Installs an INT 24h handler where DOS lets calls fail, and hands on the error code shared with
 * it in critical_error.
 */
#include "platform/dos/critical_error_hook.h"

#include "platform/dos/interrupts.h"

extern "C" {
void critical_error_handler();
extern volatile uint16_t critical_error;
}

namespace morvelin {
namespace {

constexpr uint8_t kCriticalErrorVector = 0x24;
constexpr uint16_t kFailedThroughHandler = 0x53;

bool CanFailCalls() {
  Registers r;
  r.ax = 0x3000;
  r = CallDos(r);
  const uint8_t major = r.ax & 0xFF;
  const uint8_t minor = r.ax >> 8;
  // DOS 3.10 answers AX = 0A03h: major 3 in the low byte, minor 10 in the high.
  return major > 3 || (major == 3 && minor >= 10);
}

}  // namespace

CriticalErrorHook::CriticalErrorHook() {
  if (!CanFailCalls()) return;
  SetInterruptVector(kCriticalErrorVector,
                     HandlerAddress(critical_error_handler));
}

void CriticalErrorHook::Reset() { critical_error = 0; }

uint16_t CriticalErrorHook::TakeError() {
  const uint16_t error = critical_error;
  // Cleared so that a later failure cannot pick up this code.
  critical_error = 0;
  return error != 0 ? error : kFailedThroughHandler;
}

}  // namespace morvelin
