#include "reader/dos/output_start.h"

namespace morvelin {
namespace speak {
namespace {

// A frame of sound is 10 ms; a BIOS clock tick 5.4925 frames.
constexpr uint32_t kFramesPerTick100 = 549;

}  // namespace

bool OutputCanStart(uint32_t made, uint32_t ahead, uint32_t total,
                    uint32_t ticks, uint16_t margin_16ths) {
  if (made >= total) return true;
  if (made < kFirstFrames) return false;
  // Synthesis time per frame of sound, in 1/16, with the margin.
  uint32_t slowness = ticks * kFramesPerTick100 * margin_16ths / (made * 100);
  if (slowness <= 16) return true;
  // Far slower than the sound (and past what the sum below can hold):
  // everything is made first.
  if (slowness > 16 * 64) return false;
  // The output drains what is made ahead by (slowness - 1) for every frame
  // still to make: what is made must last until the last one is.
  return ahead * 16 >= (total - made) * (slowness - 16);
}

}  // namespace speak
}  // namespace morvelin
