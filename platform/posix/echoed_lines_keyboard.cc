#include "platform/posix/echoed_lines_keyboard.h"

#include "console/text.h"

namespace morvelin {

Key EchoedLinesKeyboard::ReadKey() {
  const Key key = lines_.ReadKey();
  switch (key.code) {
    case KeyCode::kCharacter:
      if (typed_ < Text::kCapacity) ++typed_;
      break;
    case KeyCode::kEnter:
    case KeyCode::kBreak:
    case KeyCode::kEndOfInput:
      // Only Enter shows as a line end; a Break shows as ^C, the end of
      // input not at all.
      transcript_.TypedLineShownElsewhere(typed_, key.code == KeyCode::kEnter);
      typed_ = 0;
      break;
    default:
      break;
  }
  return key;
}

}  // namespace morvelin
