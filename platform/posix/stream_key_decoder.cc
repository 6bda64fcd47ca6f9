/*
 * Holds back a CR or an unfinished UTF-8 character until later bytes settle what it is, and queues
 * the resulting keys for TakeKey.
 */
#include "platform/posix/stream_key_decoder.h"

#include "platform/posix/typed_character.h"

namespace morvelin {
namespace {
constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kLf = 0x0A;
}  // namespace

void StreamKeyDecoder::Feed(uint8_t byte) {
  if (finished_) return;
  if (ContinueTypedCharacter(utf8_, queue_, byte)) return;
  // Bytes 0D 0D 0A give a CR character and one kEnter: the second CR goes on to Plain and is held
  // in its turn.
  if (pending_cr_) {
    pending_cr_ = false;
    if (byte == kLf) {
      line_open_ = false;
      Emit(PlainKey(KeyCode::kEnter));
      return;
    }
    Emit(CharacterKey(kCr));
  }
  Plain(byte);
}

void StreamKeyDecoder::Plain(uint8_t byte) {
  if (byte == kLf) {
    line_open_ = false;
    Emit(PlainKey(KeyCode::kEnter));
    return;
  }
  line_open_ = true;
  if (byte == kCr) {
    pending_cr_ = true;
    return;
  }
  if (byte >= 0x80 && utf8_.Start(byte)) return;
  Emit(CharacterKey(byte));
}

void StreamKeyDecoder::Finish() {
  if (finished_) return;
  if (utf8_.Active()) DropHeldUtf8AsBytes();
  if (pending_cr_) {
    pending_cr_ = false;
    Emit(CharacterKey(kCr));
  }
  // Input ending in "A" gets a kEnter added here; after "A" and LF the line is closed already, so
  // no second one follows.
  if (line_open_) {
    line_open_ = false;
    Emit(PlainKey(KeyCode::kEnter));
  }
  finished_ = true;
}

bool StreamKeyDecoder::TakeKey(Key* key) {
  if (queue_.Pop(key)) return true;
  // False asks the caller to feed more bytes.
  if (!finished_) return false;
  *key = PlainKey(KeyCode::kEndOfInput);
  return true;
}

void StreamKeyDecoder::DropHeldUtf8AsBytes() {
  queue_.PushBytes(utf8_.Held(), utf8_.HeldCount());
  utf8_.Reset();
}

}  // namespace morvelin
