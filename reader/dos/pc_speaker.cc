#include "reader/dos/pc_speaker.h"

#include "platform/dos/far_memory.h"
#include "platform/dos/interrupts.h"
#include "reader/dos/double_buffer.h"
#include "reader/dos/ports.h"

extern "C" void speak_timer_entry();
extern "C" morvelin::FarAddress speak_old_timer;
extern "C" volatile uint16_t speak_pwm_next, speak_pwm_end, speak_pwm_clock;
extern "C" volatile uint8_t speak_pwm_idle, speak_pwm_last, speak_pwm_target,
    speak_pwm_wait;
extern "C" uint8_t speak_pwm_counts[256];

namespace morvelin {
namespace speak {
namespace {

// 1193182 Hz / 11025 Hz: the timer's count per sample.
constexpr uint16_t kDivisor = 108;
// The count whose level is the one the speaker rests at when it is handed
// back (speaker bits of port 61h off). DOSBox renders a one-shot count as
// a level in proportion to it, 0 being the level of the speaker off.
constexpr uint8_t kRestCount = 1;
// BIOS clock ticks the ramp to rest may take (it takes about 70 ms).
constexpr uint16_t kRampTicks = 4;

uint16_t BiosTicks() { return FarReadWord(0x40, 0x6C); }

void StartHalf(uint8_t half) {
  buffer.playing = half;
  speak_pwm_next = NearAddress(buffer.half[half]);
  speak_pwm_end = static_cast<uint16_t>(speak_pwm_next + buffer.length[half]);
  speak_pwm_idle = 0;
  buffer.running = true;
}

// The speech starts once the output has come up from rest to silence.
bool AtSilence() { return speak_pwm_last == speak_pwm_target; }

}  // namespace
}  // namespace speak
}  // namespace morvelin

// Called by speak_timer_entry when the half that played has ended: goes on
// with the other half if it is ready, else holds the last count.
extern "C" void speak_timer_interrupt() {
  using namespace morvelin::speak;
  uint8_t h = buffer.playing;
  buffer.length[h] = 0;
  uint8_t next = static_cast<uint8_t>(h ^ 1);
  if (buffer.length[next] != 0) {
    StartHalf(next);
    uint8_t count = speak_pwm_counts[buffer.half[next][0]];
    speak_pwm_next = static_cast<uint16_t>(speak_pwm_next + 1);
    speak_pwm_last = count;
    OutByte(0x42, count);
  } else {
    buffer.running = false;
    speak_pwm_idle = 1;
    OutByte(0x42, speak_pwm_last);
  }
}

namespace morvelin {
namespace speak {

bool PlayOnPcSpeaker(FrameSource& source) {
  SetUpDoubleBuffer();
  // A louder sample leaves the output low for a shorter part of the
  // period; the count must not be 0 (that would mean 65536).
  for (uint16_t sample = 0; sample < 256; ++sample) {
    speak_pwm_counts[sample] =
        static_cast<uint8_t>(1 + (((255 - sample) * 105) >> 8));
  }
  speak_pwm_clock = 0;
  speak_pwm_next = speak_pwm_end = 0;
  speak_pwm_idle = 1;
  speak_pwm_last = kRestCount;
  speak_pwm_target = speak_pwm_counts[128];
  speak_pwm_wait = 14;
  speak_old_timer = GetInterruptVector(0x08);
  uint8_t gate = InByte(0x61);
  SetInterruptVector(0x08, HandlerAddress(speak_timer_entry));
  DisableInterrupts();
  OutByte(0x43, 0x90);  // channel 2, low byte only, one-shot
  OutByte(0x42, kRestCount);
  OutByte(0x61, static_cast<uint8_t>(gate | 0x03));  // gate on, speaker on
  OutByte(0x43, 0x34);  // channel 0, both bytes, rate generator
  OutByte(0x40, static_cast<uint8_t>(kDivisor));
  OutByte(0x40, static_cast<uint8_t>(kDivisor >> 8));
  EnableInterrupts();

  bool played = PlayThrough(source, StartHalf, AtSilence);
  // Back down to rest before the speaker is handed back: no step, no click.
  speak_pwm_target = kRestCount;
  uint16_t ramp_start = BiosTicks();
  while (speak_pwm_last != kRestCount &&
         static_cast<uint16_t>(BiosTicks() - ramp_start) < kRampTicks) {
    WaitForInterrupt();
  }

  DisableInterrupts();
  OutByte(0x61, gate);  // first, while the output is still low
  OutByte(0x43, 0x36);  // channel 0 as the BIOS sets it: square wave,
  OutByte(0x40, 0);     // 65536 counts, 18.2 Hz
  OutByte(0x40, 0);
  OutByte(0x43, 0xB6);  // channel 2 back to the BIOS's beep
  OutByte(0x42, 0x33);
  OutByte(0x42, 0x05);
  EnableInterrupts();
  SetInterruptVector(0x08, speak_old_timer);
  return played;
}

}  // namespace speak
}  // namespace morvelin
