#ifndef MORVELIN_PLATFORM_POSIX_KEY_QUEUE_H_
#define MORVELIN_PLATFORM_POSIX_KEY_QUEUE_H_

#include <cstdint>

#include "console/keyboard.h"

namespace morvelin {

// The keys a decoder has made and the keyboard has not taken yet, oldest
// first. One byte never makes more than a few keys, so a short ring is
// enough; a key pushed onto a full ring is dropped.
class KeyQueue {
 public:
  void Push(Key key) {
    if (count_ == kCapacity) return;
    keys_[(head_ + count_) % kCapacity] = key;
    ++count_;
  }
  // Each byte as the CP437 character it is.
  void PushBytes(const uint8_t* bytes, uint8_t count) {
    for (uint8_t i = 0; i < count; ++i) Push(CharacterKey(bytes[i]));
  }
  bool Pop(Key* key) {
    if (count_ == 0) return false;
    *key = keys_[head_];
    head_ = static_cast<uint8_t>((head_ + 1) % kCapacity);
    --count_;
    return true;
  }
  void Clear() {
    head_ = 0;
    count_ = 0;
  }

 private:
  static constexpr uint8_t kCapacity = 8;

  Key keys_[kCapacity] = {};
  uint8_t head_ = 0;
  uint8_t count_ = 0;
};

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_POSIX_KEY_QUEUE_H_
