#include "reader/dos/pc_speaker.h"

#include "platform/dos/interrupts.h"
#include "reader/dos/double_buffer.h"
#include "reader/dos/ports.h"

extern "C" void speak_timer_entry();
extern "C" morvelin::FarAddress speak_old_timer;
extern "C" uint8_t speak_timer_chain;

namespace morvelin {
namespace speak {
namespace {

// 1193182 Hz / 11025 Hz: the timer's count per sample.
constexpr uint16_t kDivisor = 108;

uint16_t position;  // sample within the half that plays
uint16_t clock;     // timer counts since the BIOS's last tick, modulo 65536

void StartHalf(uint8_t half) {
  buffer.playing = half;
  position = 0;
  buffer.running = true;
}

}  // namespace
}  // namespace speak
}  // namespace morvelin

extern "C" void speak_timer_interrupt() {
  using namespace morvelin::speak;
  if (buffer.running) {
    uint8_t h = buffer.playing;
    uint8_t sample = buffer.half[h][position];
    // A louder sample leaves the output low for a shorter part of the
    // period; the count must not be 0 (that would mean 65536).
    OutByte(0x42, static_cast<uint8_t>(1 + (((255 - sample) * 105) >> 8)));
    if (++position >= buffer.length[h]) {
      buffer.length[h] = 0;
      position = 0;
      uint8_t next = static_cast<uint8_t>(h ^ 1);
      if (buffer.length[next] != 0) {
        buffer.playing = next;
      } else {
        buffer.running = false;
      }
    }
  }
  uint16_t before = clock;
  clock = static_cast<uint16_t>(clock + kDivisor);
  speak_timer_chain = clock < before;
}

namespace morvelin {
namespace speak {

bool PlayOnPcSpeaker(FrameSource& source) {
  SetUpDoubleBuffer();
  clock = 0;
  speak_old_timer = GetInterruptVector(0x08);
  uint8_t gate = InByte(0x61);
  SetInterruptVector(0x08, HandlerAddress(speak_timer_entry));
  DisableInterrupts();
  OutByte(0x43, 0x90);  // channel 2, low byte only, one-shot
  OutByte(0x42, 54);
  OutByte(0x61, static_cast<uint8_t>(gate | 0x03));  // gate on, speaker on
  OutByte(0x43, 0x34);  // channel 0, both bytes, rate generator
  OutByte(0x40, static_cast<uint8_t>(kDivisor));
  OutByte(0x40, static_cast<uint8_t>(kDivisor >> 8));
  EnableInterrupts();

  bool played = PlayThrough(source, StartHalf);

  DisableInterrupts();
  OutByte(0x43, 0x36);  // channel 0 as the BIOS sets it: square wave,
  OutByte(0x40, 0);     // 65536 counts, 18.2 Hz
  OutByte(0x40, 0);
  OutByte(0x61, gate);
  OutByte(0x43, 0xB6);  // channel 2 back to the BIOS's beep
  OutByte(0x42, 0x33);
  OutByte(0x42, 0x05);
  EnableInterrupts();
  SetInterruptVector(0x08, speak_old_timer);
  return played;
}

}  // namespace speak
}  // namespace morvelin
