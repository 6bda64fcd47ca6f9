#include "platform/posix/stream_keyboard.h"

#include <errno.h>
#include <unistd.h>

#include "platform/posix/interrupt_flag.h"

namespace morvelin {

Key StreamKeyboard::ReadKey() {
  for (;;) {
    Key key{};
    if (decoder_.TakeKey(&key)) return key;
    if (block_next_ < block_length_) {
      decoder_.Feed(block_[block_next_++]);
      continue;
    }
    if (TakeInterrupt()) return PlainKey(KeyCode::kBreak);
    // The wait, not the read, is where a SIGINT gets through; an input that
    // cannot be waited for is simply read.
    const int ready = WaitForInput(fd_, -1);
    if (ready < 0 && errno == EINTR) continue;
    const ssize_t count = read(fd_, block_, sizeof block_);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && ready > 0) {
      continue;  // an input that another program left non-blocking
    }
    if (count <= 0) {
      // A read error ends the input just as its end does.
      decoder_.Finish();
      continue;
    }
    block_length_ = static_cast<size_t>(count);
    block_next_ = 0;
  }
}

}  // namespace morvelin
