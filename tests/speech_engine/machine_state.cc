// STATE.COM, for the SPEAK.COM tests: writes what SPEAK must leave as it
// found it to the file its command tail names: the vectors of the timer,
// IRQ 2, 5, 7, 9 and 10 and Ctrl-C, both interrupt controllers' masks, the
// speaker's gate bits and whether the timer ticks at the BIOS's own rate.

#include <cstdint>

#include "platform/dos/far_memory.h"
#include "platform/dos/interrupts.h"
#include "reader/dos/ports.h"
#include "tests/speech_engine/dos_tool_files.h"

using morvelin::FarAddress;
using morvelin::FarReadByte;
using morvelin::GetInterruptVector;
using morvelin::dos_tool::CloseFile;
using morvelin::dos_tool::CommandWord;
using morvelin::dos_tool::CreateFile;
using morvelin::dos_tool::WriteBytes;
using morvelin::speak::DisableInterrupts;
using morvelin::speak::EnableInterrupts;
using morvelin::speak::InByte;
using morvelin::speak::OutByte;

int main() {
  char name[64];
  CommandWord(0, name, sizeof name);

  uint8_t record[32];
  uint8_t at = 0;
  static const uint8_t kVectors[] = {0x08, 0x0A, 0x0D, 0x0F, 0x71, 0x72, 0x23};
  for (uint8_t vector : kVectors) {
    FarAddress address = GetInterruptVector(vector);
    record[at++] = static_cast<uint8_t>(address.offset);
    record[at++] = static_cast<uint8_t>(address.offset >> 8);
    record[at++] = static_cast<uint8_t>(address.segment);
    record[at++] = static_cast<uint8_t>(address.segment >> 8);
  }
  record[at++] = InByte(0x21);
  record[at++] = InByte(0xA1);
  record[at++] = InByte(0x61) & 0x03;
  // At the BIOS's rate channel 0 counts down from 65536 once a tick of the
  // BIOS clock; at a sample rate it never shows more than a few hundred. The
  // reads span one whole tick where the clock ticks (a few reads alone may
  // all fall into the last thousand counts), and are bounded where it does
  // not.
  uint16_t highest = 0;
  uint8_t tick = FarReadByte(0x0040, 0x006C);
  uint8_t ticks_seen = 0;
  for (uint32_t i = 0; i < 200000 && ticks_seen < 2; ++i) {
    DisableInterrupts();
    OutByte(0x43, 0x00);  // latch channel 0
    uint16_t count = InByte(0x40);
    count = static_cast<uint16_t>(count | (InByte(0x40) << 8));
    EnableInterrupts();
    if (count > highest) highest = count;
    const uint8_t now = FarReadByte(0x0040, 0x006C);
    if (now != tick) {
      tick = now;
      ++ticks_seen;
    }
  }
  record[at++] = highest > 1000 ? 1 : 0;

  uint16_t handle;
  if (!CreateFile(name, &handle)) return 1;
  const bool written = WriteBytes(handle, record, at);
  CloseFile(handle);
  return written ? 0 : 1;
}
