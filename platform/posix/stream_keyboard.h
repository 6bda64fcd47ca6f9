#ifndef MORVELIN_PLATFORM_POSIX_STREAM_KEYBOARD_H_
#define MORVELIN_PLATFORM_POSIX_STREAM_KEYBOARD_H_

#include <cstddef>
#include <cstdint>

#include "console/keyboard.h"
#include "platform/posix/stream_key_decoder.h"

namespace morvelin {

// Redirected input (a file, a pipe, or a terminal in its own line mode when
// the output is not the terminal): read as it comes, in blocks. A SIGINT
// while waiting counts as Break.
class StreamKeyboard final : public Keyboard {
 public:
  explicit StreamKeyboard(int fd) : fd_(fd) {}

  bool IsConsole() override { return false; }
  Key ReadKey() override;
  // Nothing is typed ahead on redirected input; the lines stay in order.
  void DropTypeAhead() override {}

 private:
  int fd_;
  StreamKeyDecoder decoder_;
  uint8_t block_[512] = {};
  size_t block_length_ = 0;
  size_t block_next_ = 0;
};

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_POSIX_STREAM_KEYBOARD_H_
