#include "reader/dos/output_start.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace morvelin {
namespace speak {
namespace {

constexpr double kFramesPerTick = 5.4925;  // 10 ms frames in 54.925 ms

// A processor that takes `slowness` frame times to synthesise a frame,
// before and while the output plays, the clock's phase at the start given.
// Returns the frame the output started after, and whether it ran dry.
struct Outcome {
  uint32_t start_frames;
  bool ran_dry;
};

Outcome Simulate(double slowness, uint32_t total, double phase) {
  uint32_t made = 0;
  uint32_t start = total;
  while (made < total) {
    ++made;
    double now = made * slowness;  // frame times since synthesis began
    uint32_t ticks =
        static_cast<uint32_t>(std::floor((now + phase) / kFramesPerTick) -
                              std::floor(phase / kFramesPerTick));
    if (OutputCanStart(made, made, total, ticks + 1, 19)) {
      start = made;
      break;
    }
  }
  // Frame k plays from start_time + k; it must be made by then.
  double start_time = start * slowness;
  for (uint32_t k = start; k < total; ++k) {
    if ((k + 1) * slowness > start_time + k + 1e-9) return {start, true};
  }
  return {start, false};
}

TEST(OutputStart, NeverRunsDryAndStartsAsSoonAsItCan) {
  struct Case {
    double slowness;
    uint32_t total;
    uint32_t latest_start;  // frames
  } cases[] = {
      // Faster than the sound: after the first half, or a few frames more
      // while the clock shows the speed.
      {0.1, 30, 16},
      {0.5, 170, 20},
      {0.5, 1500, 20},
      {0.75, 1500, 40},
      // Slower: late enough to play without a gap (at 1.2 the least is
      // 250 of 1500 frames), not much later.
      {1.05, 1500, 320},
      {1.2, 170, 60},
      {1.2, 1500, 480},
      {2.0, 170, 110},
      {3.0, 1500, 1150},
      // Far slower: everything first.
      {100.0, 170, 170},
  };
  for (const Case& c : cases) {
    for (double phase : {0.0, 2.0, 5.0}) {
      Outcome o = Simulate(c.slowness, c.total, phase);
      EXPECT_FALSE(o.ran_dry) << c.slowness << " x, " << c.total;
      EXPECT_LE(o.start_frames, c.latest_start)
          << c.slowness << " x, " << c.total << " frames, phase " << phase;
      EXPECT_GE(o.start_frames, std::min<uint32_t>(kFirstFrames, c.total));
    }
  }
}

TEST(OutputStart, ShortSpeechStartsWhenAllIsMade) {
  EXPECT_TRUE(OutputCanStart(10, 10, 10, 30, 19));
  EXPECT_FALSE(OutputCanStart(10, 10, 40, 1, 19));
}

}  // namespace
}  // namespace speak
}  // namespace morvelin
