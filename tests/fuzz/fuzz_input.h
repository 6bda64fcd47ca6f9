#ifndef MORVELIN_TESTS_FUZZ_FUZZ_INPUT_H_
#define MORVELIN_TESTS_FUZZ_FUZZ_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace morvelin::fuzzing {

// The fuzzer's bytes read front to back as the choices of one run. Past the
// end every read gives 0, so any input, however short, is a complete run.
class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool Empty() const { return next_ == size_; }

  uint8_t Byte() { return Empty() ? 0 : data_[next_++]; }

  // A number in 0..limit-1; limit must not be 0.
  unsigned Below(unsigned limit) { return Byte() % limit; }

  // Up to `count` bytes, fewer at the end.
  std::string Bytes(size_t count) {
    const size_t left = size_ - next_;
    if (count > left) count = left;
    std::string bytes(reinterpret_cast<const char*>(data_ + next_), count);
    next_ += count;
    return bytes;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t next_ = 0;
};

}  // namespace morvelin::fuzzing

#endif  // MORVELIN_TESTS_FUZZ_FUZZ_INPUT_H_
