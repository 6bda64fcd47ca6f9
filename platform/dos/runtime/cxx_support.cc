// The few pieces of the C++ runtime that the program's code refers to. There
// is no heap, so nothing is ever deleted; operator delete exists only
// because the compiler names it next to virtual functions.

#include <cstddef>
#include <cstdint>

extern "C" void __cxa_pure_virtual() {
  // Cannot happen in a correct build; end at once with a code of its own.
  asm volatile("int $0x21" : : "a"(static_cast<uint16_t>(0x4CFF)));
  for (;;) {
  }
}

void operator delete(void*) noexcept {}
void operator delete(void*, std::size_t) noexcept {}
