/*
 * Maps each byte to at most one key, with three flags carried from call to call.
 */
#include "platform/dos/redirected_input.h"

namespace morvelin {
namespace {

constexpr uint8_t kCtrlZ = 0x1A;

}  // namespace

bool RedirectedInput::Feed(uint8_t byte, Key* key) {
  if (ended_) return false;
  if (byte == kCtrlZ) {
    ended_ = true;
    return false;
  }
  const bool after_carriage_return = after_carriage_return_;
  // Renewed for each byte, so CR LF LF gives two kEnter: only the first LF is dropped.
  after_carriage_return_ = byte == '\r';
  if (byte == '\n' && after_carriage_return) return false;
  if (byte == '\r' || byte == '\n') {
    line_open_ = false;
    *key = PlainKey(KeyCode::kEnter);
    return true;
  }
  line_open_ = true;
  *key = CharacterKey(byte);
  return true;
}

Key RedirectedInput::AtEnd() {
  ended_ = true;
  // After "ab" the first call gives kEnter, the next kEndOfInput.
  if (line_open_) {
    line_open_ = false;
    return PlainKey(KeyCode::kEnter);
  }
  return PlainKey(KeyCode::kEndOfInput);
}

}  // namespace morvelin
