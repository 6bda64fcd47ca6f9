#ifndef MORVELIN_PLATFORM_DOS_PROGRAM_SEGMENT_PREFIX_H_
#define MORVELIN_PLATFORM_DOS_PROGRAM_SEGMENT_PREFIX_H_

#include <cstdint>

#include "platform/dos/far_memory.h"
#include "platform/dos/interrupts.h"

// The program segment prefix: the 256 bytes DOS keeps in front of a program.
// A .COM runs in the tiny model, so they are the start of its own segment.
namespace morvelin {

// The fields the program reads or changes, by their offset.
enum class PspField : uint16_t {
  // Far address: where DOS goes when the program ends.
  kTerminateAddress = 0x0A,
  // Far address: the parent's INT 23h vector, which DOS installs again when
  // the program ends.
  kParentCtrlCVector = 0x0E,
  // Word: the segment of the program's environment, 0 for none.
  kEnvironmentSegment = 0x2C,
};

inline uint16_t PspSegment() { return DataSegment(); }

inline uint16_t ReadPspWord(PspField field) {
  return FarReadWord(PspSegment(), static_cast<uint16_t>(field));
}

inline FarAddress ReadPspAddress(PspField field) {
  const uint16_t offset = static_cast<uint16_t>(field);
  FarAddress address;
  address.offset = FarReadWord(PspSegment(), offset);
  address.segment = FarReadWord(PspSegment(), offset + 2);
  return address;
}

inline void WritePspAddress(PspField field, FarAddress address) {
  const uint16_t offset = static_cast<uint16_t>(field);
  FarWriteWord(PspSegment(), offset, address.offset);
  FarWriteWord(PspSegment(), offset + 2, address.segment);
}

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_DOS_PROGRAM_SEGMENT_PREFIX_H_
