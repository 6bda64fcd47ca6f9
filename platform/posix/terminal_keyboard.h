#ifndef MORVELIN_PLATFORM_POSIX_TERMINAL_KEYBOARD_H_
#define MORVELIN_PLATFORM_POSIX_TERMINAL_KEYBOARD_H_

#include "console/keyboard.h"
#include "platform/posix/key_decoder.h"
#include "platform/posix/terminal_input.h"
#include "platform/posix/terminal_screen.h"

namespace morvelin {

// The keyboard of a terminal in raw mode. A SIGINT received while waiting
// (see interrupt_flag.h) counts as Break; end of file or a hangup ends the
// input.
class TerminalKeyboard final : public Keyboard {
 public:
  // How long a lone Esc waits for the rest of an escape sequence.
  static constexpr int kEscapeWaitMs = 50;

  // `screen`, if given, catches up after the program was stopped and
  // continued while the keyboard waited.
  explicit TerminalKeyboard(TerminalInput& input,
                            TerminalScreen* screen = nullptr)
      : input_(input), screen_(screen) {}

  bool IsConsole() override { return true; }
  Key ReadKey() override;
  void DropTypeAhead() override;

 private:
  TerminalInput& input_;
  TerminalScreen* screen_;
  KeyDecoder decoder_;
  bool ended_ = false;
};

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_POSIX_TERMINAL_KEYBOARD_H_
