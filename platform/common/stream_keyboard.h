#ifndef MORVELIN_PLATFORM_COMMON_STREAM_KEYBOARD_H_
#define MORVELIN_PLATFORM_COMMON_STREAM_KEYBOARD_H_

#include <cstddef>
#include <cstdint>

#include "console/keyboard.h"
#include "platform/common/key_decoding.h"

namespace morvelin {

// What one read of a block of redirected input brought.
enum class BlockRead : uint8_t {
  kData,   // bytes to decode
  kBreak,  // Break, before any further byte
  kAgain,  // nothing yet: read again
  kEnded,  // the end of the input, or a read error, which ends it as well
};

// Redirected input (a file, a pipe, or a terminal in its own line mode when
// the output is not the terminal): read as it comes, in blocks, and decoded
// as StreamKeyDecoder says. Each backend reads the blocks.
class StreamKeyboard : public Keyboard {
 public:
  bool IsConsole() override { return false; }
  Key ReadKey() override;
  // Nothing is typed ahead on redirected input; the lines stay in order.
  void DropTypeAhead() override {}

 protected:
  // Waits for the next bytes and reads at most `size` of them into `block`;
  // *count is the number read on kData (at least one). Called only when
  // every byte of the block before has been decoded.
  virtual BlockRead ReadBlock(uint8_t* block, size_t size, size_t* count) = 0;

 private:
  StreamKeyDecoder decoder_;
  uint8_t block_[512] = {};
  size_t block_length_ = 0;
  size_t block_next_ = 0;
};

// The StreamKeyboard of a backend: `read_block` reads the blocks from `input`.
template <typename Input, BlockRead (*read_block)(Input input, uint8_t* block,
                                                  size_t size, size_t* count)>
class StreamKeyboardOn final : public StreamKeyboard {
 public:
  explicit StreamKeyboardOn(Input input) : input_(input) {}

 private:
  BlockRead ReadBlock(uint8_t* block, size_t size, size_t* count) override {
    return read_block(input_, block, size, count);
  }

  Input input_;
};

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_COMMON_STREAM_KEYBOARD_H_
