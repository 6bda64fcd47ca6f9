/*
 * Wraps the x86 port and interrupt-flag instructions; the "memory" clobbers keep the compiler from
 * moving memory accesses across them.
 */
#ifndef MORVELIN_READER_DOS_PORTS_H_
#define MORVELIN_READER_DOS_PORTS_H_

#include <cstdint>

namespace morvelin {
namespace speak {

inline void OutByte(uint16_t port, uint8_t value) {
  asm volatile("outb %b0, %w1" : : "a"(value), "Nd"(port) : "memory");
}

inline uint8_t InByte(uint16_t port) {
  uint8_t value;
  asm volatile("inb %w1, %b0" : "=a"(value) : "Nd"(port) : "memory");
  return value;
}

// These do not nest: EnableInterrupts sets the flag whatever its earlier state.
inline void DisableInterrupts() { asm volatile("cli" : : : "memory"); }
inline void EnableInterrupts() { asm volatile("sti" : : : "memory"); }

}  // namespace speak
}  // namespace morvelin

#endif  // MORVELIN_READER_DOS_PORTS_H_
