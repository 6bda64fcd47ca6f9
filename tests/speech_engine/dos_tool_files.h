#ifndef MORVELIN_TESTS_SPEECH_ENGINE_DOS_TOOL_FILES_H_
#define MORVELIN_TESTS_SPEECH_ENGINE_DOS_TOOL_FILES_H_

#include <cstdint>

#include "platform/dos/far_memory.h"
#include "platform/dos/interrupts.h"

// What the 16-bit tools of the speech tests and benchmarks (STATE, CLOCK,
// SAMPLES, STAGES) share: the words of their command tail, and files read
// and written whole through DOS.
namespace morvelin::dos_tool {

// The n-th blank-separated word of the command tail (0 first) into out.
inline void CommandWord(uint8_t n, char* out, uint8_t capacity) {
  const uint8_t length = FarReadByte(DataSegment(), 0x80);
  uint8_t word = 0, at = 0;
  bool in_word = false;
  for (uint8_t i = 0; i < length; ++i) {
    const char c = static_cast<char>(FarReadByte(DataSegment(), 0x81 + i));
    const bool blank = c == ' ' || c == '\r' || c == '\t';
    if (blank && in_word) ++word;
    in_word = !blank;
    if (!blank && word == n && at + 1u < capacity) out[at++] = c;
  }
  out[at] = '\0';
}

// Up to capacity bytes of the file: their count, or -1 where the file cannot
// be opened or read.
inline int32_t ReadFile(const char* name, uint8_t* buffer, uint16_t capacity) {
  Registers open;
  open.ax = 0x3D00;
  open.dx = NearAddress(name);
  open = CallDos(open);
  if (open.carry) return -1;
  Registers read;
  read.ax = 0x3F00;
  read.bx = open.ax;
  read.cx = capacity;
  read.dx = NearAddress(buffer);
  read = CallDos(read);
  Registers close;
  close.ax = 0x3E00;
  close.bx = open.ax;
  CallDos(close);
  return read.carry ? -1 : read.ax;
}

// The file made empty (created where it is missing); false where DOS refuses.
inline bool CreateFile(const char* name, uint16_t* handle) {
  Registers create;
  create.ax = 0x3C00;
  create.dx = NearAddress(name);
  create = CallDos(create);
  *handle = create.ax;
  return !create.carry;
}

// Whether every byte was written.
inline bool WriteBytes(uint16_t handle, const void* bytes, uint16_t count) {
  Registers w;
  w.ax = 0x4000;
  w.bx = handle;
  w.cx = count;
  w.dx = NearAddress(bytes);
  w = CallDos(w);
  return !w.carry && w.ax == count;
}

inline void CloseFile(uint16_t handle) {
  Registers close;
  close.ax = 0x3E00;
  close.bx = handle;
  CallDos(close);
}

}  // namespace morvelin::dos_tool

#endif  // MORVELIN_TESTS_SPEECH_ENGINE_DOS_TOOL_FILES_H_
