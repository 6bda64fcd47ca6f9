#include "reader/dos/double_buffer.h"

#include "platform/dos/far_memory.h"
#include "platform/dos/interrupts.h"
#include "reader/dos/ports.h"
#include "speech/frame.h"

namespace morvelin {
namespace speak {
namespace {

constexpr uint16_t kHalfBytes =
    DoubleBuffer::kFramesPerHalf * speech::kFrameSamples;
// Twice the double buffer, so that a stretch of it inside one page always
// fits.
uint8_t area[4 * kHalfBytes];

// BIOS clock ticks (18.2 a second) the output may take over a half of 160
// ms before it counts as stuck: half a second.
constexpr uint16_t kStuckTicks = 9;

uint16_t BiosTicks() { return FarReadWord(0x40, 0x6C); }

// Fills a half with the next frames; the last one may be short.
uint16_t Fill(uint8_t* half, FrameSource& source) {
  uint16_t filled = 0;
  uint16_t frames = source.FramesMade();
  for (uint16_t k = 0; k < DoubleBuffer::kFramesPerHalf && k < frames; ++k) {
    uint16_t n = source.NextFrame(half + filled);
    if (n == 0) break;
    filled = static_cast<uint16_t>(filled + n);
  }
  return filled;
}

}  // namespace

DoubleBuffer buffer;

void SetUpDoubleBuffer() {
  uint32_t base =
      (static_cast<uint32_t>(DataSegment()) << 4) + NearAddress(area);
  uint16_t skip = 0;
  if ((base & 0xFFFF) + 2u * kHalfBytes > 0x10000) {
    skip = static_cast<uint16_t>(0x10000 - (base & 0xFFFF));
  }
  for (uint8_t h = 0; h < 2; ++h) {
    buffer.half[h] = area + skip + h * kHalfBytes;
    buffer.physical[h] = base + skip + h * kHalfBytes;
    buffer.length[h] = 0;
  }
  buffer.playing = 1;  // so that half 0 comes first
  buffer.running = false;
}

bool PlayThrough(FrameSource& source, void (*start)(uint8_t half),
                 bool (*ready)()) {
  bool ended = false;
  bool started = false;
  uint16_t progress = BiosTicks();  // when a half was last started or freed
  uint16_t freed = 0;
  for (;;) {
    uint16_t free_now = static_cast<uint16_t>((buffer.length[0] == 0) +
                                              (buffer.length[1] == 0));
    if (free_now > freed || !buffer.running) progress = BiosTicks();
    freed = free_now;
    if (buffer.running &&
        static_cast<uint16_t>(BiosTicks() - progress) > kStuckTicks) {
      return false;
    }
    if (!started) started = source.CanStart();
    // Fill in playing order, the half after the one playing first, each
    // with a whole half's frames unless the speech ends sooner.
    for (uint8_t k = 1; k <= 2 && started && !ended; ++k) {
      uint8_t h = static_cast<uint8_t>((buffer.playing + k) & 1);
      if (buffer.length[h] != 0) continue;
      if (buffer.running && buffer.playing == h) continue;
      uint16_t made = source.FramesMade();
      if (made != FrameSource::kAll && made < DoubleBuffer::kFramesPerHalf) {
        break;
      }
      uint16_t n = Fill(buffer.half[h], source);
      if (n == 0) {
        ended = true;
      } else {
        buffer.length[h] = n;
      }
    }
    if (ready == nullptr || ready()) {
      DisableInterrupts();
      if (!buffer.running) {
        // Not started yet, or the synthesis fell behind.
        uint8_t next = static_cast<uint8_t>(buffer.playing ^ 1);
        if (buffer.length[next] != 0) {
          start(next);
        } else if (ended) {
          EnableInterrupts();
          return true;
        }
      }
      EnableInterrupts();
    }
    // Synthesise ahead whenever there is nothing else to do; rest when
    // there is nothing to synthesise either.
    if (!source.MakeAhead()) {
      if (!started) {
        started = true;
      } else {
        WaitForInterrupt();
      }
    }
  }
}

}  // namespace speak
}  // namespace morvelin
