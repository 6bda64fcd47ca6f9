// CLOCK.COM, for timing SPEAK.COM in DOSBox: appends the time to the file
// its command tail names, as 6 bytes: the BIOS tick count (18.2 a second,
// 32 bits) and the count of timer channel 0 within the tick (16 bits,
// 1193182 a second, counting down from 65536).
//   CLOCK [/T] FILE
//   CLOCK /W
// With /T it first sounds 1 kHz on the PC speaker for two ticks and takes
// the time as the tone stops, so that a recording of the machine's sound
// shows where the time was taken. /W only waits 12 ticks (0.66 s), so that
// the sound before it reaches the recording before DOSBox ends.

#include <cstdint>

#include "platform/dos/far_memory.h"
#include "platform/dos/interrupts.h"
#include "reader/dos/ports.h"
#include "tests/speech_engine/dos_tool_files.h"

using morvelin::CallDos;
using morvelin::DataSegment;
using morvelin::FarReadByte;
using morvelin::FarReadWord;
using morvelin::NearAddress;
using morvelin::Registers;
using morvelin::WaitForInterrupt;
using morvelin::speak::DisableInterrupts;
using morvelin::speak::EnableInterrupts;
using morvelin::speak::InByte;
using morvelin::speak::OutByte;

namespace {

uint32_t BiosTicks() {
  return FarReadWord(0x40, 0x6C) |
         (static_cast<uint32_t>(FarReadWord(0x40, 0x6E)) << 16);
}

void SoundTone() {
  OutByte(0x43, 0xB6);  // channel 2, square wave
  OutByte(0x42, 0xA9);  // 1193 counts: 1000 Hz
  OutByte(0x42, 0x04);
  uint32_t start = BiosTicks();
  while (BiosTicks() == start) WaitForInterrupt();
  OutByte(0x61, static_cast<uint8_t>(InByte(0x61) | 0x03));
  start = BiosTicks();
  while (BiosTicks() - start < 2) WaitForInterrupt();
  OutByte(0x61, static_cast<uint8_t>(InByte(0x61) & ~0x03));
}

}  // namespace

int main() {
  char name[64];
  bool tone = false;
  bool wait = false;
  uint8_t length = FarReadByte(DataSegment(), 0x80);
  uint8_t n = 0;
  for (uint8_t i = 0; i < length && n + 1u < sizeof name; ++i) {
    char c = static_cast<char>(FarReadByte(DataSegment(), 0x81 + i));
    if (c == '/' && i + 1 < length) {
      char option =
          static_cast<char>(FarReadByte(DataSegment(), 0x82 + i) | 0x20);
      tone = option == 't';
      wait = option == 'w';
      ++i;
    } else if (c != ' ' && c != '\r') {
      name[n++] = c;
    }
  }
  name[n] = '\0';
  if (wait) {
    uint32_t start = BiosTicks();
    while (BiosTicks() - start < 12) WaitForInterrupt();
    return 0;
  }
  if (tone) SoundTone();

  uint32_t ticks;
  uint16_t count;
  do {
    ticks = BiosTicks();
    DisableInterrupts();
    OutByte(0x43, 0x00);  // latch channel 0
    count = InByte(0x40);
    count = static_cast<uint16_t>(count | (InByte(0x40) << 8));
    EnableInterrupts();
  } while (BiosTicks() != ticks);
  uint8_t record[6] = {
      static_cast<uint8_t>(ticks),       static_cast<uint8_t>(ticks >> 8),
      static_cast<uint8_t>(ticks >> 16), static_cast<uint8_t>(ticks >> 24),
      static_cast<uint8_t>(count),       static_cast<uint8_t>(count >> 8)};

  Registers open;
  open.ax = 0x3D01;  // open for writing
  open.dx = NearAddress(name);
  open = CallDos(open);
  if (open.carry) {
    open.ax = 0x3C00;
    open.cx = 0;
    open.dx = NearAddress(name);
    open = CallDos(open);
    if (open.carry) return 1;
  }
  uint16_t handle = open.ax;
  Registers seek;
  seek.ax = 0x4202;  // to the end
  seek.bx = handle;
  CallDos(seek);
  const bool written =
      morvelin::dos_tool::WriteBytes(handle, record, sizeof record);
  morvelin::dos_tool::CloseFile(handle);
  return written ? 0 : 1;
}
