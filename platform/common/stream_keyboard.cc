#include "platform/common/stream_keyboard.h"

namespace morvelin {

Key StreamKeyboard::ReadKey() {
  for (;;) {
    Key key{};
    if (decoder_.TakeKey(&key)) return key;
    if (block_next_ < block_length_) {
      decoder_.Feed(block_[block_next_++]);
      continue;
    }
    size_t count = 0;
    switch (ReadBlock(block_, sizeof block_, &count)) {
      case BlockRead::kData:
        block_length_ = count;
        block_next_ = 0;
        break;
      case BlockRead::kBreak:
        return PlainKey(KeyCode::kBreak);
      case BlockRead::kAgain:
        break;
      case BlockRead::kEnded:
        decoder_.Finish();
        break;
    }
  }
}

}  // namespace morvelin
