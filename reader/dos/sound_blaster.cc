#include "reader/dos/sound_blaster.h"

#include "platform/dos/far_memory.h"
#include "platform/dos/interrupts.h"
#include "reader/dos/double_buffer.h"
#include "reader/dos/ports.h"

extern "C" void speak_interrupt_entry();

namespace morvelin {
namespace speak {
namespace {

constexpr uint8_t kDmaPagePorts[4] = {0x87, 0x83, 0x81, 0x82};
constexpr uint8_t kTimeConstant = 165;  // 256 - 1000000 / 11025

BlasterSettings card;
volatile bool interrupted;  // the card's interrupt has come

// BIOS clock ticks to wait for the interrupt that DSP command F2h asks for
// (it comes within microseconds): at least 55 ms.
constexpr uint16_t kAnswerTicks = 2;

uint16_t BiosTicks() { return FarReadWord(0x40, 0x6C); }

bool DspWrite(uint8_t value) {
  for (uint16_t i = 0; i < 0xFFFF; ++i) {
    if ((InByte(card.port + 0x0C) & 0x80) == 0) {
      OutByte(card.port + 0x0C, value);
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
  uint32_t address = buffer.physical[half];
  uint16_t count = static_cast<uint16_t>(buffer.length[half] - 1);
  uint8_t dma = card.dma;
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
  buffer.playing = half;
  buffer.running = true;
}

uint8_t VectorOf(uint8_t irq) {
  return static_cast<uint8_t>(irq < 8 ? 0x08 + irq : 0x70 + irq - 8);
}

}  // namespace
}  // namespace speak
}  // namespace morvelin

// Called by speak_interrupt_entry when the card ends a block.
extern "C" void speak_sound_interrupt() {
  using namespace morvelin::speak;
  InByte(card.port + 0x0E);  // acknowledges the DSP's 8-bit interrupt
  interrupted = true;
  uint8_t done = buffer.playing;
  buffer.length[done] = 0;
  uint8_t next = static_cast<uint8_t>(done ^ 1);
  if (buffer.length[next] != 0) {
    StartBlock(next);
  } else {
    buffer.running = false;
  }
  if (card.irq >= 8) OutByte(0xA0, 0x20);
  OutByte(0x20, 0x20);
}

namespace morvelin {
namespace speak {

bool SoundBlasterPresent(uint16_t port) { return DspReset(port); }

bool PlayOnSoundBlaster(const BlasterSettings& settings, FrameSource& source) {
  card = settings;
  // On an AT, which a 386 always is, the bus line of IRQ 2 is wired to IRQ
  // 9 of the second controller: its vector and mask are the card's, and
  // the BIOS's redirection to IRQ 2 may be masked off.
  if (card.irq == 2) card.irq = 9;
  DspReset(card.port);
  SetUpDoubleBuffer();

  uint8_t vector = VectorOf(card.irq);
  uint16_t mask_port = card.irq < 8 ? 0x21 : 0xA1;
  uint8_t irq_bit = static_cast<uint8_t>(1 << (card.irq & 7));
  FarAddress old_vector = GetInterruptVector(vector);
  uint8_t old_mask = InByte(mask_port);
  uint8_t old_cascade_mask = InByte(0x21);
  SetInterruptVector(vector, HandlerAddress(speak_interrupt_entry));
  DisableInterrupts();
  OutByte(mask_port, static_cast<uint8_t>(old_mask & ~irq_bit));
  // IRQ 8 to 15 reach the processor through line 2 of the first controller.
  if (card.irq >= 8) {
    OutByte(0x21, static_cast<uint8_t>(old_cascade_mask & ~0x04));
  }
  EnableInterrupts();

  // The card interrupts at once on command F2h: a wrong IRQ shows before
  // any sound, and before any time is spent synthesising.
  interrupted = false;
  DspWrite(0xF2);
  uint16_t asked = BiosTicks();
  while (!interrupted &&
         static_cast<uint16_t>(BiosTicks() - asked) <= kAnswerTicks) {
  }
  bool played = false;
  if (interrupted) {
    DspWrite(0xD1);  // speaker on
    DspWrite(0x40);
    DspWrite(kTimeConstant);
    played = PlayThrough(source, StartBlock, nullptr);
    DspWrite(0xD3);  // speaker off
  }

  DisableInterrupts();
  OutByte(0x0A, static_cast<uint8_t>(4 | card.dma));  // mask the channel
  OutByte(mask_port, old_mask);
  if (card.irq >= 8) OutByte(0x21, old_cascade_mask);
  EnableInterrupts();
  SetInterruptVector(vector, old_vector);
  DspReset(card.port);
  return played;
}

}  // namespace speak
}  // namespace morvelin
