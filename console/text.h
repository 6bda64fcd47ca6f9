#ifndef MORVELIN_CONSOLE_TEXT_H_
#define MORVELIN_CONSOLE_TEXT_H_

#include <cstdint>

namespace morvelin {

// A string of up to 255 CP437 bytes with value semantics. It lives wholly
// inside the object (no heap), so copies are cheap and independent. Positions
// are 0-based. Operations that would grow the text past its capacity refuse
// and report false, leaving the text as it was.
class Text {
 public:
  static constexpr uint8_t kCapacity = 255;

  constexpr Text() : length_(0), bytes_{} {}

  // The first 255 bytes of a NUL-terminated string.
  static Text FromString(const char* chars);

  uint8_t Length() const { return length_; }
  bool IsEmpty() const { return length_ == 0; }
  bool IsFull() const { return length_ == kCapacity; }
  const uint8_t* Bytes() const { return bytes_; }

  // Requires index < Length().
  uint8_t At(uint8_t index) const { return bytes_[index]; }
  void Set(uint8_t index, uint8_t byte) { bytes_[index] = byte; }

  bool Append(uint8_t byte);
  bool Append(const Text& other);
  // Requires index <= Length().
  bool Insert(uint8_t index, uint8_t byte);
  // Requires index < Length().
  void Erase(uint8_t index);
  void Clear() { length_ = 0; }

  // Keeps bytes [first, first + count) and drops the rest.
  void Keep(uint8_t first, uint8_t count);

  friend bool operator==(const Text& a, const Text& b);
  friend bool operator!=(const Text& a, const Text& b) { return !(a == b); }

 private:
  uint8_t length_;
  uint8_t bytes_[kCapacity];
};

}  // namespace morvelin

#endif  // MORVELIN_CONSOLE_TEXT_H_
