#include "platform/posix/terminal_keyboard.h"

#include "platform/posix/interrupt_flag.h"

namespace morvelin {

Key TerminalKeyboard::ReadKey() {
  for (;;) {
    Key key{};
    if (decoder_.TakeKey(&key)) return key;
    if (ended_) return PlainKey(KeyCode::kEndOfInput);
    if (TakeInterrupt()) {
      decoder_.Reset();
      return PlainKey(KeyCode::kBreak);
    }
    if (screen_ != nullptr) screen_->CatchUpAfterStop();
    uint8_t byte = 0;
    const TerminalInput::Status status =
        input_.ReadByte(decoder_.Pending() ? kEscapeWaitMs : -1, &byte);
    switch (status) {
      case TerminalInput::Status::kData:
        decoder_.Feed(byte);
        // A CR LF is one Enter only when both came in one burst.
        if (!input_.HasKept()) decoder_.Drained();
        break;
      case TerminalInput::Status::kTimeout:
        decoder_.Pause();
        break;
      case TerminalInput::Status::kInterrupted:
        break;  // the flag is looked at on the next round
      case TerminalInput::Status::kEnded:
        decoder_.Pause();
        ended_ = true;
        break;
    }
  }
}

void TerminalKeyboard::DropTypeAhead() {
  decoder_.Reset();
  input_.DropTypeAhead();
}

}  // namespace morvelin
