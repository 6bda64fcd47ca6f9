/*
 * Edits byte strings in place in a fixed array, where length_ alone says how many bytes count.
 */
#include "console/text.h"

namespace morvelin {

Text Text::FromString(const char* chars) {
  Text text;
  while (*chars != '\0' && text.Append(static_cast<uint8_t>(*chars))) ++chars;
  return text;
}

bool Text::Append(uint8_t byte) {
  if (IsFull()) return false;
  bytes_[length_++] = byte;
  return true;
}

bool Text::Append(const Text& other) {
  // Compares with the room left: after 200 bytes, 55 more fit, while 56 are refused before
  // anything is copied.
  if (other.length_ > kCapacity - length_) return false;
  for (uint8_t i = 0; i < other.length_; ++i)
    bytes_[length_ + i] = other.bytes_[i];
  length_ = static_cast<uint8_t>(length_ + other.length_);
  return true;
}

bool Text::Insert(uint8_t index, uint8_t byte) {
  if (IsFull()) return false;
  // Runs downward so that each byte is moved before its place is overwritten.
  for (uint8_t i = length_; i > index; --i) bytes_[i] = bytes_[i - 1];
  bytes_[index] = byte;
  ++length_;
  return true;
}

void Text::Erase(uint8_t index) {
  for (uint8_t i = index; i + 1 < length_; ++i) bytes_[i] = bytes_[i + 1];
  --length_;
}

void Text::Keep(uint8_t first, uint8_t count) {
  // Upward copying suits the overlap, as the source is never below the target.
  for (uint8_t i = 0; i < count; ++i) bytes_[i] = bytes_[first + i];
  length_ = count;
}

bool operator==(const Text& a, const Text& b) {
  if (a.length_ != b.length_) return false;
  for (uint8_t i = 0; i < a.length_; ++i) {
    if (a.bytes_[i] != b.bytes_[i]) return false;
  }
  return true;
}

}  // namespace morvelin
