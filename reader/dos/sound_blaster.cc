#include "reader/dos/sound_blaster.h"

#include "platform/dos/interrupts.h"
#include "reader/dos/ports.h"

extern "C" void speak_interrupt_entry();

namespace morvelin {
namespace speak {
namespace {

// Frames per half buffer: 160 ms of sound, time enough to synthesise the
// next half on a slow machine.
constexpr uint16_t kFramesPerHalf = 16;
constexpr uint16_t kHalfBytes = kFramesPerHalf * speech::kFrameSamples;
// Twice the double buffer, so that a double buffer that does not cross a
// 64 KiB physical page always fits inside.
uint8_t dma_area[4 * kHalfBytes];

constexpr uint8_t kDmaPagePorts[4] = {0x87, 0x83, 0x81, 0x82};
constexpr uint8_t kTimeConstant = 165;  // 256 - 1000000 / 11025

// State shared with the interrupt.
struct Playback {
  uint16_t port;
  uint8_t irq;
  uint8_t dma;
  uint8_t* half[2];
  uint32_t physical[2];
  volatile uint16_t length[2];  // samples waiting in each half, 0 if free
  volatile uint8_t playing;     // the half the card plays
  volatile bool running;
};
Playback playback;

bool DspWrite(uint8_t value) {
  for (uint16_t i = 0; i < 0xFFFF; ++i) {
    if ((InByte(playback.port + 0x0C) & 0x80) == 0) {
      OutByte(playback.port + 0x0C, value);
      return true;
    }
  }
  return false;
}

bool DspReset(uint16_t port) {
  OutByte(port + 0x06, 1);
  // At least 3 microseconds: each port read takes about one.
  for (int i = 0; i < 16; ++i) InByte(port + 0x06);
  OutByte(port + 0x06, 0);
  for (uint16_t i = 0; i < 0xFFFF; ++i) {
    if ((InByte(port + 0x0E) & 0x80) != 0 && InByte(port + 0x0A) == 0xAA) {
      return true;
    }
  }
  return false;
}

void StartBlock(uint8_t half) {
  uint32_t address = playback.physical[half];
  uint16_t count = static_cast<uint16_t>(playback.length[half] - 1);
  uint8_t dma = playback.dma;
  OutByte(0x0A, static_cast<uint8_t>(4 | dma));     // mask the channel
  OutByte(0x0C, 0);                                 // clear the flip-flop
  OutByte(0x0B, static_cast<uint8_t>(0x48 | dma));  // single, read, up
  OutByte(static_cast<uint16_t>(dma * 2), static_cast<uint8_t>(address));
  OutByte(static_cast<uint16_t>(dma * 2), static_cast<uint8_t>(address >> 8));
  OutByte(kDmaPagePorts[dma], static_cast<uint8_t>(address >> 16));
  OutByte(static_cast<uint16_t>(dma * 2 + 1), static_cast<uint8_t>(count));
  OutByte(static_cast<uint16_t>(dma * 2 + 1), static_cast<uint8_t>(count >> 8));
  OutByte(0x0A, dma);  // unmask
  DspWrite(0x14);
  DspWrite(static_cast<uint8_t>(count));
  DspWrite(static_cast<uint8_t>(count >> 8));
  playback.playing = half;
  playback.running = true;
}

uint8_t VectorOf(uint8_t irq) {
  return static_cast<uint8_t>(irq < 8 ? 0x08 + irq : 0x70 + irq - 8);
}

// Fills a half with the next frames; the last one may be short, and a half
// after the end of the speech stays empty.
uint16_t Fill(uint8_t* half, speech::SpeechEngine& engine) {
  uint16_t filled = 0;
  while (filled < kHalfBytes) {
    uint16_t n = engine.NextFrame(half + filled);
    if (n == 0) break;
    filled = static_cast<uint16_t>(filled + n);
  }
  return filled;
}

}  // namespace

}  // namespace speak
}  // namespace morvelin

// Called by speak_interrupt_entry when the card ends a block.
extern "C" void speak_sound_interrupt() {
  using namespace morvelin::speak;
  InByte(playback.port + 0x0E);  // acknowledges the DSP's 8-bit interrupt
  uint8_t done = playback.playing;
  playback.length[done] = 0;
  uint8_t next = static_cast<uint8_t>(done ^ 1);
  if (playback.length[next] != 0) {
    StartBlock(next);
  } else {
    playback.running = false;
  }
  if (playback.irq >= 8) OutByte(0xA0, 0x20);
  OutByte(0x20, 0x20);
}

namespace morvelin {
namespace speak {

bool PlayOnSoundBlaster(const BlasterSettings& settings,
                        speech::SpeechEngine& engine) {
  if (!DspReset(settings.port)) return false;
  playback.port = settings.port;
  playback.irq = settings.irq;
  playback.dma = settings.dma;

  // A double buffer inside one 64 KiB page of physical memory.
  uint32_t base =
      (static_cast<uint32_t>(DataSegment()) << 4) + NearAddress(dma_area);
  uint16_t skip = 0;
  if ((base & 0xFFFF) + 2u * kHalfBytes > 0x10000) {
    skip = static_cast<uint16_t>(0x10000 - (base & 0xFFFF));
  }
  for (uint8_t h = 0; h < 2; ++h) {
    playback.half[h] = dma_area + skip + h * kHalfBytes;
    playback.physical[h] = base + skip + h * kHalfBytes;
    playback.length[h] = 0;
  }
  playback.running = false;

  uint8_t vector = VectorOf(settings.irq);
  uint16_t mask_port = settings.irq < 8 ? 0x21 : 0xA1;
  uint8_t irq_bit = static_cast<uint8_t>(1 << (settings.irq & 7));
  FarAddress old_vector = GetInterruptVector(vector);
  uint8_t old_mask = InByte(mask_port);
  uint8_t old_cascade_mask = InByte(0x21);
  SetInterruptVector(vector, HandlerAddress(speak_interrupt_entry));
  DisableInterrupts();
  OutByte(mask_port, static_cast<uint8_t>(old_mask & ~irq_bit));
  // IRQ 8 to 15 reach the processor through line 2 of the first controller.
  if (settings.irq >= 8) {
    OutByte(0x21, static_cast<uint8_t>(old_cascade_mask & ~0x04));
  }
  EnableInterrupts();

  DspWrite(0xD1);  // speaker on
  DspWrite(0x40);
  DspWrite(kTimeConstant);

  bool ended = false;
  for (;;) {
    for (uint8_t h = 0; h < 2 && !ended; ++h) {
      if (playback.length[h] == 0 &&
          !(playback.running && playback.playing == h)) {
        uint16_t n = Fill(playback.half[h], engine);
        if (n == 0) {
          ended = true;
        } else {
          playback.length[h] = n;
        }
      }
    }
    DisableInterrupts();
    if (!playback.running) {
      // Not started yet, or the synthesis fell behind: start the half that
      // comes next in order.
      uint8_t next = static_cast<uint8_t>(playback.playing ^ 1);
      if (playback.length[playback.playing] != 0) next = playback.playing;
      if (playback.length[next] != 0) {
        StartBlock(next);
      } else if (ended) {
        EnableInterrupts();
        break;
      }
    }
    EnableInterrupts();
    if (ended || (playback.length[0] != 0 && playback.length[1] != 0)) {
      WaitForInterrupt();
    }
  }

  DspWrite(0xD3);  // speaker off
  DisableInterrupts();
  OutByte(mask_port, old_mask);
  if (settings.irq >= 8) OutByte(0x21, old_cascade_mask);
  EnableInterrupts();
  SetInterruptVector(vector, old_vector);
  DspReset(settings.port);
  return true;
}

}  // namespace speak
}  // namespace morvelin
