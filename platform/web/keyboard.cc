#include "platform/web/keyboard.h"

#include <emscripten.h>

namespace morvelin {
namespace {

// The page's next key as 256 x KeyCode + byte.
EM_ASYNC_JS(int, PageNextKey, (), { return await Module.page.nextKey(); });
EM_JS(void, PageDropTypeAhead, (), { Module.page.dropTypeAhead(); });

}  // namespace

Key WebKeyboard::ReadKey() {
  const int key = PageNextKey();
  const auto code = static_cast<KeyCode>((key >> 8) & 0xFF);
  if (code > KeyCode::kEndOfInput) return PlainKey(KeyCode::kOther);
  return Key{code, static_cast<uint8_t>(key & 0xFF)};
}

void WebKeyboard::DropTypeAhead() { PageDropTypeAhead(); }

}  // namespace morvelin
