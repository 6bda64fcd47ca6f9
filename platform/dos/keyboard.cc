#include "platform/dos/keyboard.h"

#include "platform/dos/interrupts.h"

namespace morvelin {
namespace {

constexpr uint16_t kStandardInput = 0;

// Device information of IOCTL function 00h.
constexpr uint16_t kIsDevice = 0x0080;
constexpr uint16_t kIsConsoleInput = 0x0001;

constexpr uint8_t kCtrlC = 0x03;
constexpr uint8_t kExtendedPrefix = 0xE0;  // grey keys of the 101-key layout

bool HandleIsConsole(uint16_t handle, uint16_t console_bit) {
  Registers r;
  r.ax = 0x4400;
  r.bx = handle;
  r = CallDos(r);
  if (r.carry) return false;
  return (r.dx & kIsDevice) != 0 && (r.dx & console_bit) != 0;
}

// The key a BIOS key word stands for; kOther for keys the editor has no use
// for (function keys, Alt combinations), which still end "Hit any key".
Key DecodeBiosKey(uint16_t word) {
  const uint8_t character = word & 0xFF;
  const uint8_t scan_code = word >> 8;
  if (word == 0) {  // what AT BIOSes store for Ctrl-Break
    return PlainKey(KeyCode::kBreak);
  }
  if (character == 0 || (character == kExtendedPrefix && scan_code != 0)) {
    switch (scan_code) {
      case 0x47:
        return PlainKey(KeyCode::kHome);
      case 0x48:
        return PlainKey(KeyCode::kUp);
      case 0x4B:
        return PlainKey(KeyCode::kLeft);
      case 0x4D:
        return PlainKey(KeyCode::kRight);
      case 0x4F:
        return PlainKey(KeyCode::kEnd);
      case 0x50:
        return PlainKey(KeyCode::kDown);
      case 0x52:
        return PlainKey(KeyCode::kInsert);
      case 0x53:
        return PlainKey(KeyCode::kDelete);
      default:
        return PlainKey(KeyCode::kOther);
    }
  }
  switch (character) {
    case '\r':
      return PlainKey(KeyCode::kEnter);
    case '\b':
      return PlainKey(KeyCode::kBackspace);
    case '\t':
      return PlainKey(KeyCode::kTab);
    case 0x1B:
      return PlainKey(KeyCode::kEscape);
    case kCtrlC:
      return PlainKey(KeyCode::kBreak);
    default:
      return CharacterKey(character);
  }
}

}  // namespace

DosKeyboard::DosKeyboard(BreakHook& break_hook)
    : break_hook_(break_hook),
      input_is_console_(HandleIsConsole(kStandardInput, kIsConsoleInput)) {}

Key DosKeyboard::ReadKey() {
  return input_is_console_ ? ReadConsoleKey() : ReadRedirectedKey();
}

Key DosKeyboard::ReadConsoleKey() {
  for (;;) {
    if (break_hook_.TakeBreak()) return PlainKey(KeyCode::kBreak);
    uint16_t word;
    if (!PeekBiosKey(&word)) {
      WaitForInterrupt();
      continue;
    }
    const Key key = DecodeBiosKey(TakeBiosKey());
    // Ctrl-Break both calls INT 1Bh and stores a key: one break, not two.
    if (key.code == KeyCode::kBreak) break_hook_.TakeBreak();
    return key;
  }
}

Key DosKeyboard::ReadRedirectedKey() {
  uint8_t byte;
  while (!redirected_.Ended() && ReadInputByte(&byte)) {
    Key key;
    if (redirected_.Feed(byte, &key)) return key;
  }
  return redirected_.AtEnd();
}

// False once DOS gives no more bytes (the end of the data, or a read that
// failed).
bool DosKeyboard::ReadInputByte(uint8_t* byte) {
  if (next_ == buffered_) {
    Registers r;
    r.ax = 0x3F00;
    r.bx = kStandardInput;
    r.cx = sizeof buffer_;
    r.dx = NearAddress(buffer_);
    r = CallDos(r);
    if (r.carry || r.ax == 0) return false;
    buffered_ = r.ax;
    next_ = 0;
  }
  *byte = buffer_[next_++];
  return true;
}

void DosKeyboard::DropTypeAhead() {
  if (!input_is_console_) return;
  uint16_t word;
  while (PeekBiosKey(&word)) TakeBiosKey();
  break_hook_.TakeBreak();
}

}  // namespace morvelin
