#ifndef MORVELIN_PLATFORM_WEB_KEYBOARD_H_
#define MORVELIN_PLATFORM_WEB_KEYBOARD_H_

#include "console/keyboard.h"

namespace morvelin {

// The keys the page's script has taken from the browser: the editing keys
// in the console's terms, typed characters as code points, which become
// their CP437 bytes here (or refused keys). ReadKey gives control back to
// the browser while it waits (the module is built with Asyncify).
class WebKeyboard final : public Keyboard {
 public:
  bool IsConsole() override { return true; }
  Key ReadKey() override;
  void DropTypeAhead() override;
};

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_WEB_KEYBOARD_H_
