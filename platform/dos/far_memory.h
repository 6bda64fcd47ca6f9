#ifndef MORVELIN_PLATFORM_DOS_FAR_MEMORY_H_
#define MORVELIN_PLATFORM_DOS_FAR_MEMORY_H_

#include <cstdint>

// Access to memory outside the program's segment: video memory, the
// environment, the BIOS data area. The compiler assumes ES = DS everywhere,
// so each helper loads ES (or DS) itself and puts it back before it ends.
namespace morvelin {

inline uint8_t FarReadByte(uint16_t segment, uint16_t offset) {
  uint8_t value;
  asm volatile(
      "pushl %%es\n\t"
      "movw %w1, %%es\n\t"
      "movb %%es:(%%bx), %0\n\t"
      "popl %%es"
      : "=q"(value)
      : "r"(segment), "b"(offset)
      : "memory");
  return value;
}

inline uint16_t FarReadWord(uint16_t segment, uint16_t offset) {
  uint16_t value;
  asm volatile(
      "pushl %%es\n\t"
      "movw %w1, %%es\n\t"
      "movw %%es:(%%bx), %0\n\t"
      "popl %%es"
      : "=r"(value)
      : "r"(segment), "b"(offset)
      : "memory");
  return value;
}

inline void FarWriteWord(uint16_t segment, uint16_t offset, uint16_t value) {
  asm volatile(
      "pushl %%es\n\t"
      "movw %w0, %%es\n\t"
      "movw %w2, %%es:(%%bx)\n\t"
      "popl %%es"
      :
      : "r"(segment), "b"(offset), "r"(value)
      : "memory");
}

// Copies `count` words from the program's memory to segment:offset.
inline void FarWriteWords(uint16_t segment, uint16_t offset,
                          const uint16_t* words, uint16_t count) {
  asm volatile(
      "pushl %%es\n\t"
      "movw %w3, %%es\n\t"
      "rep movsw\n\t"
      "popl %%es"
      : "+D"(offset), "+S"(words), "+c"(count)
      : "r"(segment)
      : "memory");
}

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_DOS_FAR_MEMORY_H_
