#ifndef MORVELIN_PLATFORM_DOS_KEYBOARD_H_
#define MORVELIN_PLATFORM_DOS_KEYBOARD_H_

#include <cstdint>

#include "console/keyboard.h"
#include "platform/dos/break_hook.h"
#include "platform/dos/redirected_input.h"

namespace morvelin {

// Standard input. When it is the console, keys come from the BIOS (INT 16h)
// with the editing keys decoded from their scan codes, and Ctrl-C or
// Ctrl-Break as a break. When it is redirected (a file, a device), its bytes
// are read through DOS as they come and become keys as RedirectedInput
// says: CR LF, CR or LF ends a line, the end of the data or a Ctrl-Z ends
// the input, and a last line without a line end is a line too.
class DosKeyboard final : public Keyboard {
 public:
  explicit DosKeyboard(BreakHook& break_hook);

  // The screen is video memory whatever standard output is redirected to,
  // so only the input decides whether the user is at the console.
  bool IsConsole() override { return input_is_console_; }
  Key ReadKey() override;
  void DropTypeAhead() override;

 private:
  Key ReadConsoleKey();
  Key ReadRedirectedKey();
  bool ReadInputByte(uint8_t* byte);

  BreakHook& break_hook_;
  bool input_is_console_;
  RedirectedInput redirected_;
  uint8_t buffer_[128];
  uint16_t buffered_ = 0;
  uint16_t next_ = 0;
};

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_DOS_KEYBOARD_H_
