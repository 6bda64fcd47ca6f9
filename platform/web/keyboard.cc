#include "platform/web/keyboard.h"

#include <emscripten.h>

#include "platform/common/cp437.h"

namespace morvelin {
namespace {

// The page's next key as a KeyCode, plus 256 x the code point of a typed
// character (KeyCode::kCharacter).
EM_ASYNC_JS(int, PageNextKey, (), { return await Module.page.nextKey(); });
EM_JS(void, PageDropTypeAhead, (), { Module.page.dropTypeAhead(); });

}  // namespace

Key WebKeyboard::ReadKey() {
  const int key = PageNextKey();
  const auto code = static_cast<KeyCode>(key & 0xFF);
  if (code == KeyCode::kCharacter) {
    return KeyForCharacter(static_cast<uint32_t>(key) >> 8);
  }
  if (code > KeyCode::kEndOfInput) return PlainKey(KeyCode::kOther);
  return PlainKey(code);
}

void WebKeyboard::DropTypeAhead() { PageDropTypeAhead(); }

}  // namespace morvelin
