#ifndef MORVELIN_PLATFORM_POSIX_TERMINAL_KEYBOARD_H_
#define MORVELIN_PLATFORM_POSIX_TERMINAL_KEYBOARD_H_

#include "console/keyboard.h"
#include "platform/posix/key_decoder.h"
#include "platform/posix/terminal_input.h"

namespace morvelin {

// The keyboard of a terminal in raw mode. A SIGINT received while waiting
// (see interrupt_flag.h) counts as Break; end of file or a hangup ends the
// input.
class TerminalKeyboard final : public Keyboard {
 public:
  // How long a lone Esc waits for the rest of an escape sequence.
  static constexpr int kEscapeWaitMs = 50;

  explicit TerminalKeyboard(TerminalInput& input) : input_(input) {}

  bool IsConsole() override { return true; }
  Key ReadKey() override;
  void DropTypeAhead() override;

 private:
  TerminalInput& input_;
  KeyDecoder decoder_;
  bool ended_ = false;
};

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_POSIX_TERMINAL_KEYBOARD_H_
