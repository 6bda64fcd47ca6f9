#include "platform/common/stream_keyboard.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "tests/posix/key_names.h"

namespace morvelin {
namespace {

// A backend whose reads bring the given results in turn, then the end.
class ScriptedKeyboard final : public StreamKeyboard {
 public:
  struct Read {
    BlockRead result;
    std::string bytes;  // for kData
  };
  explicit ScriptedKeyboard(std::vector<Read> reads)
      : reads_(std::move(reads)) {}
  int reads_after_end = 0;

 private:
  BlockRead ReadBlock(uint8_t* block, size_t size, size_t* count) override {
    if (next_ == reads_.size()) {
      ++reads_after_end;
      return BlockRead::kEnded;
    }
    const Read& read = reads_[next_++];
    if (read.result == BlockRead::kData) {
      EXPECT_LE(read.bytes.size(), size);
      memcpy(block, read.bytes.data(), read.bytes.size());
      *count = read.bytes.size();
    }
    return read.result;
  }

  std::vector<Read> reads_;
  size_t next_ = 0;
};

// A block is decoded whole before the next read, so a Break read after it
// comes after its keys; a read that brings nothing is simply repeated; the
// end closes an open line and is never read past.
TEST(StreamKeyboardTest, DecodesEachBlockBeforeTheNextRead) {
  ScriptedKeyboard keyboard({{BlockRead::kData, "AB\r"},
                             {BlockRead::kAgain, ""},
                             {BlockRead::kData, "\nC"},
                             {BlockRead::kBreak, ""},
                             {BlockRead::kData, "D"}});
  std::string keys;
  for (int i = 0; i < 8; ++i) keys += KeyName(keyboard.ReadKey());
  EXPECT_EQ(keys, "AB{Enter}C{Break}D{Enter}{EOF}");
  EXPECT_EQ(KeyName(keyboard.ReadKey()), "{EOF}");
  EXPECT_EQ(keyboard.reads_after_end, 1);
  EXPECT_FALSE(keyboard.IsConsole());
}

}  // namespace
}  // namespace morvelin
