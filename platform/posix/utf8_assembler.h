#ifndef MORVELIN_PLATFORM_POSIX_UTF8_ASSEMBLER_H_
#define MORVELIN_PLATFORM_POSIX_UTF8_ASSEMBLER_H_

#include <cstdint>

namespace morvelin {

// Collects the bytes of one multi-byte UTF-8 character as they arrive.
// Overlong forms, surrogates and code points past U+10FFFF are rejected, so
// a completed character is always a valid one.
class Utf8Assembler {
 public:
  enum class Step : uint8_t {
    kMore,      // the byte belongs to the character; more are needed
    kComplete,  // the character is complete: see CodePoint()
    kRejected,  // the byte does not continue the character; it is not held
  };

  bool Active() const { return held_ != 0; }

  // Starts a character with a byte of 0x80 or above; false (nothing held)
  // if that byte cannot begin a character.
  bool Start(uint8_t lead);
  // Only while Active(). After kComplete or kRejected the assembler is idle
  // again; on kRejected the bytes held before are still readable through
  // Held() until the next Start().
  Step Continue(uint8_t byte);

  uint32_t CodePoint() const { return code_point_; }
  const uint8_t* Held() const { return bytes_; }
  uint8_t HeldCount() const { return count_; }
  void Reset() {
    held_ = 0;
    count_ = 0;
  }

 private:
  uint8_t bytes_[4] = {};
  uint8_t count_ = 0;   // bytes in bytes_
  uint8_t held_ = 0;    // nonzero while a character is incomplete
  uint8_t needed_ = 0;  // total length of the character being assembled
  uint8_t next_low_ = 0x80;
  uint8_t next_high_ = 0xBF;
  uint32_t code_point_ = 0;
};

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_POSIX_UTF8_ASSEMBLER_H_
