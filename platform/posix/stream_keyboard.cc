#include "platform/posix/stream_keyboard.h"

#include <errno.h>
#include <sys/select.h>
#include <unistd.h>

#include "platform/posix/interrupt_flag.h"

namespace morvelin {

bool StreamKeyboard::WaitReadable() {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(fd_, &readable);
  const int ready = select(fd_ + 1, &readable, nullptr, nullptr, nullptr);
  return ready > 0 || (ready < 0 && errno == EINTR);
}

Key StreamKeyboard::ReadKey() {
  for (;;) {
    Key key{};
    if (decoder_.TakeKey(&key)) return key;
    if (block_next_ < block_length_) {
      decoder_.Feed(block_[block_next_++]);
      continue;
    }
    if (TakeInterrupt()) return PlainKey(KeyCode::kBreak);
    const ssize_t count = read(fd_, block_, sizeof block_);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
        WaitReadable()) {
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
