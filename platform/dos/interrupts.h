#ifndef MORVELIN_PLATFORM_DOS_INTERRUPTS_H_
#define MORVELIN_PLATFORM_DOS_INTERRUPTS_H_

#include <cstdint>

// Software interrupts into DOS and the BIOS. The program is tiny model, so
// DS = ES = SS = CS and a near pointer is a full address for DS:DX.
namespace morvelin {

struct Registers {
  uint16_t ax = 0;
  uint16_t bx = 0;
  uint16_t cx = 0;
  uint16_t dx = 0;
  bool carry = false;  // DOS reports an error, its code in ax
};

inline Registers CallDos(Registers r) {
  asm volatile("int $0x21"
               : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx),
                 "=@ccc"(r.carry)
               :
               : "memory", "cc");
  return r;
}

// Some BIOSes destroy BP (and old ones SI and DI) in INT 10h.
inline Registers CallVideoBios(Registers r) {
  asm volatile(
      "pushl %%ebp\n\t"
      "int $0x10\n\t"
      "popl %%ebp"
      : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx)
      :
      : "memory", "cc", "si", "di");
  return r;
}

// INT 16h function 01h: the next key without taking it, if there is one.
inline bool PeekBiosKey(uint16_t* key) {
  uint16_t ax = 0x0100;
  bool none;
  asm volatile("int $0x16" : "+a"(ax), "=@ccz"(none) : : "memory", "cc");
  *key = ax;
  return !none;
}

// INT 16h function 00h: waits for a key and takes it (scan code in the high
// byte, character in the low byte).
inline uint16_t TakeBiosKey() {
  uint16_t ax = 0x0000;
  asm volatile("int $0x16" : "+a"(ax) : : "memory", "cc");
  return ax;
}

// Lets the processor rest until the next interrupt (the timer ticks 18.2
// times a second, the keyboard interrupts on every key).
inline void WaitForInterrupt() { asm volatile("sti\n\thlt" : : : "memory"); }

inline uint16_t DataSegment() {
  uint16_t segment;
  asm("movw %%ds, %0" : "=r"(segment));
  return segment;
}

// A far pointer (an interrupt vector, say), laid out as the processor and
// DOS keep it in memory: offset, then segment.
struct FarAddress {
  uint16_t offset;
  uint16_t segment;
};

// The offset of the program's own data or code in its one segment.
inline uint16_t NearAddress(const void* pointer) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer));
}

inline FarAddress HandlerAddress(void (*handler)()) {
  FarAddress address;
  address.offset = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(handler));
  address.segment = DataSegment();
  return address;
}

inline FarAddress GetInterruptVector(uint8_t number) {
  uint16_t segment;
  uint16_t offset;
  asm volatile(
      "pushl %%es\n\t"
      "int $0x21\n\t"
      "movw %%es, %1\n\t"
      "popl %%es"
      : "=b"(offset), "=r"(segment)
      : "a"(static_cast<uint16_t>(0x3500 | number))
      : "memory", "cc");
  return {offset, segment};
}

inline void SetInterruptVector(uint8_t number, FarAddress handler) {
  asm volatile(
      "pushl %%ds\n\t"
      "movw %w1, %%ds\n\t"
      "int $0x21\n\t"
      "popl %%ds"
      :
      : "a"(static_cast<uint16_t>(0x2500 | number)), "r"(handler.segment),
        "d"(handler.offset)
      : "memory", "cc");
}

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_DOS_INTERRUPTS_H_
