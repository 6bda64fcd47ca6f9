#include "reader/dos/prepared_speech.h"

#include "platform/dos/far_memory.h"
#include "platform/dos/interrupts.h"

namespace morvelin {
namespace speak {
namespace {

constexpr uint16_t kTimedFrames = 50;  // half a second of sound
// Synthesis taking more than this share (in 1/16) of the sound's own time
// cannot keep up once the interrupts and the copying are counted.
constexpr uint32_t kSlowShare = 11;
// BIOS clock ticks per second, times 100.
constexpr uint32_t kTicksPerSecond100 = 1821;

uint16_t BiosTicks() { return FarReadWord(0x40, 0x6C); }

// The frame at index in memory starting at segment: frames lie one after
// another, each at a paragraph-aligned address plus a small offset.
void FrameAddress(uint16_t segment, uint32_t index, uint16_t* frame_segment,
                  uint16_t* offset) {
  uint32_t linear = index * speech::kFrameSamples;
  *frame_segment = static_cast<uint16_t>(segment + (linear >> 4));
  *offset = static_cast<uint16_t>(linear & 15);
}

void CopyFromFar(uint16_t segment, uint16_t offset, uint8_t* out,
                 uint16_t count) {
  asm volatile(
      "pushl %%ds\n\t"
      "movw %w3, %%ds\n\t"
      "rep movsb\n\t"
      "popl %%ds"
      : "+S"(offset), "+D"(out), "+c"(count)
      : "r"(segment)
      : "memory");
}

}  // namespace

bool PreparedSpeech::Prepare() {
  uint32_t bytes = engine_.TotalFrames() * speech::kFrameSamples;
  uint32_t paragraphs = (bytes + 15) / 16 + 1;
  if (paragraphs > 0xFFFF) return false;
  Registers r;
  r.ax = 0x4800;
  r.bx = static_cast<uint16_t>(paragraphs);
  r = CallDos(r);
  if (r.carry) return false;
  segment_ = r.ax;

  uint8_t frame[speech::kFrameSamples];
  uint16_t start = BiosTicks();
  bool slow = false;
  for (;;) {
    if (made_ == kTimedFrames) {
      // Ticks spent against ticks the frames take to play.
      uint32_t spent = static_cast<uint16_t>(BiosTicks() - start);
      uint32_t sound = kTimedFrames * kTicksPerSecond100 / 10000;
      slow = spent * 16 > sound * kSlowShare;
      if (!slow) return false;
    }
    if (engine_.NextFrame(frame) == 0) return true;
    uint16_t frame_segment, offset;
    FrameAddress(segment_, made_, &frame_segment, &offset);
    FarWriteWords(frame_segment, offset,
                  reinterpret_cast<const uint16_t*>(frame),
                  speech::kFrameSamples / 2);
    ++made_;
  }
}

uint16_t PreparedSpeech::NextFrame(uint8_t* out) {
  if (played_ < made_) {
    uint16_t frame_segment, offset;
    FrameAddress(segment_, played_, &frame_segment, &offset);
    CopyFromFar(frame_segment, offset, out, speech::kFrameSamples);
    ++played_;
    return speech::kFrameSamples;
  }
  return engine_.NextFrame(out);
}

}  // namespace speak
}  // namespace morvelin
