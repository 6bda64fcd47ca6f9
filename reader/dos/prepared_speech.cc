#include "reader/dos/prepared_speech.h"

#include "platform/dos/far_memory.h"
#include "platform/dos/interrupts.h"
#include "reader/dos/output_start.h"

namespace morvelin {
namespace speak {
namespace {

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

void PreparedSpeech::Prepare(uint16_t margin_16ths) {
  margin_ = margin_16ths;
  total_ = engine_.TotalFrames();
  uint32_t paragraphs = (total_ * speech::kFrameSamples + 15) / 16 + 1;
  if (paragraphs > 0xFFFF) paragraphs = 0xFFFF;
  Registers r;
  r.ax = 0x4800;
  r.bx = static_cast<uint16_t>(paragraphs);
  r = CallDos(r);
  if (r.carry) {
    // Less is free: take the largest block there is.
    if (r.ax != 8 || r.bx < 2 * kFirstFrames * speech::kFrameSamples / 16) {
      return;
    }
    paragraphs = r.bx;
    r.ax = 0x4800;
    r = CallDos(r);
    if (r.carry) return;
  }
  segment_ = r.ax;
  capacity_ = (paragraphs - 1) * 16 / speech::kFrameSamples;
  if (capacity_ > total_) capacity_ = total_;
}

uint16_t PreparedSpeech::FramesMade() {
  if (segment_ == 0 || made_ == total_) return kAll;
  return static_cast<uint16_t>(made_ - played_);
}

bool PreparedSpeech::MakeAhead() {
  if (segment_ == 0 || made_ == total_ || made_ - played_ >= capacity_) {
    return false;
  }
  if (made_ == 0) first_tick_ = BiosTicks();
  uint8_t frame[speech::kFrameSamples];
  if (engine_.NextFrame(frame) == 0) {
    total_ = made_;  // the engine ended early
    return false;
  }
  uint16_t frame_segment, offset;
  FrameAddress(segment_, made_ % capacity_, &frame_segment, &offset);
  FarWriteWords(frame_segment, offset, reinterpret_cast<const uint16_t*>(frame),
                speech::kFrameSamples / 2);
  ++made_;
  return true;
}

bool PreparedSpeech::CanStart() {
  if (segment_ == 0 || made_ - played_ >= capacity_) return true;
  // The clock shows whole ticks: one more for the part it does not show.
  uint32_t ticks = static_cast<uint16_t>(BiosTicks() - first_tick_) + 1u;
  return OutputCanStart(made_, made_ - played_, total_, ticks, margin_);
}

uint16_t PreparedSpeech::NextFrame(uint8_t* out) {
  if (segment_ == 0) return engine_.NextFrame(out);
  if (played_ == made_) {
    // Nothing made ahead: synthesise this frame for the output at once.
    if (made_ == total_ || engine_.NextFrame(out) == 0) return 0;
    ++made_;
    ++played_;
    return speech::kFrameSamples;
  }
  uint16_t frame_segment, offset;
  FrameAddress(segment_, played_ % capacity_, &frame_segment, &offset);
  CopyFromFar(frame_segment, offset, out, speech::kFrameSamples);
  ++played_;
  return speech::kFrameSamples;
}

}  // namespace speak
}  // namespace morvelin
