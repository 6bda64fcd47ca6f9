#ifndef MORVELIN_PLATFORM_POSIX_ECHOED_LINES_KEYBOARD_H_
#define MORVELIN_PLATFORM_POSIX_ECHOED_LINES_KEYBOARD_H_

#include <cstdint>

#include "console/keyboard.h"
#include "platform/common/transcript_screen.h"

namespace morvelin {

// Lines typed on a terminal in line mode, which shows them as they are
// typed, read into a transcript on that same terminal (TERM=dumb): the
// transcript leaves out the editor's echo of each line, so that no line
// shows twice.
class EchoedLinesKeyboard final : public Keyboard {
 public:
  EchoedLinesKeyboard(Keyboard& lines, TranscriptScreen& transcript)
      : lines_(lines), transcript_(transcript) {}

  bool IsConsole() override { return lines_.IsConsole(); }
  Key ReadKey() override;
  void DropTypeAhead() override { lines_.DropTypeAhead(); }

 private:
  Keyboard& lines_;
  TranscriptScreen& transcript_;
  // The characters of the line being typed that the editor keeps.
  uint16_t typed_ = 0;
};

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_POSIX_ECHOED_LINES_KEYBOARD_H_
