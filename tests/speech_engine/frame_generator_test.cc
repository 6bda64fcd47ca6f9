#include "speech/frame_generator.h"

#include <gtest/gtest.h>

#include <vector>

#include "speech/phonemes.h"
#include "speech/segments.h"

namespace morvelin {
namespace speech {
namespace {

std::vector<Frame> FramesOf(std::vector<uint8_t> phonemes) {
  static FrameGenerator generator;
  generator.Start(phonemes.data(), static_cast<uint16_t>(phonemes.size()));
  std::vector<Frame> frames;
  Frame frame;
  while (generator.Next(&frame)) frames.push_back(frame);
  EXPECT_EQ(frames.size(), generator.TotalFrames());
  return frames;
}

// After a stop, F2 starts near the stop's locus and glides to the vowel's
// target without overshooting either.
TEST(FrameGenerator, FormantsGlideFromStopToVowel) {
  std::vector<Frame> frames = FramesOf({kD, kIY | kStressBit});
  const Segment& d = SegmentOf(kD);
  const Segment& iy = SegmentOf(kIY);
  size_t first_voiced = 0;
  while (first_voiced < frames.size() &&
         frames[first_voiced].voicing < iy.voicing) {
    ++first_voiced;
  }
  ASSERT_LT(first_voiced + 6, frames.size());
  EXPECT_LT(frames[first_voiced].f2, (d.f2 + iy.f2) / 2);
  for (size_t i = first_voiced + 1; i < frames.size() && frames[i].voicing > 0;
       ++i) {
    EXPECT_GE(frames[i].f2, frames[i - 1].f2) << i;
    EXPECT_LE(frames[i].f2, iy.f2) << i;
  }
  EXPECT_EQ(frames[first_voiced + 6].f2, iy.f2);
}

// A diphthong moves from its first target to its second.
TEST(FrameGenerator, DiphthongGlides) {
  std::vector<Frame> frames = FramesOf({kAY | kStressBit});
  const Segment& ay = SegmentOf(kAY);
  ASSERT_GT(frames.size(), 10u);
  EXPECT_NEAR(frames[0].f2, ay.f2, 100);
  // The last voiced frame is near the end target.
  size_t last = 0;
  for (size_t i = 0; i < frames.size(); ++i) {
    if (frames[i].voicing > 0) last = i;
  }
  EXPECT_NEAR(frames[last].f2, ay.f2_end, 150);
}

TEST(FrameGenerator, StressLengthensAndRaisesPitch) {
  auto count_voiced = [](const std::vector<Frame>& frames, uint16_t* peak) {
    size_t n = 0;
    *peak = 0;
    for (const Frame& f : frames) {
      if (f.voicing > 0) ++n;
      if (f.voicing > 0 && f.f0 > *peak) *peak = f.f0;
    }
    return n;
  };
  uint16_t stressed_peak, plain_peak;
  size_t stressed = count_voiced(
      FramesOf({kS, kAE | kStressBit, kPauseWord, kS, kAE}), &stressed_peak);
  size_t plain =
      count_voiced(FramesOf({kS, kAE, kPauseWord, kS, kAE}), &plain_peak);
  EXPECT_GT(stressed, plain);
  EXPECT_GT(stressed_peak, plain_peak + 5);
}

// Pitch falls through a sentence and starts high again after a full stop.
TEST(FrameGenerator, PitchFallsToTheEndOfEachSentence) {
  std::vector<uint8_t> sentence = {kM, kAA, kM, kAA, kM, kAA, kM, kAA};
  std::vector<uint8_t> two = sentence;
  two.push_back(kPauseLong);
  two.insert(two.end(), sentence.begin(), sentence.end());
  std::vector<Frame> frames = FramesOf(two);
  size_t pause = 0;
  for (size_t i = 1; i < frames.size(); ++i) {
    if (frames[i].voicing == 0 && frames[i - 1].voicing > 0 && pause == 0 &&
        i > 20) {
      pause = i;
    }
  }
  ASSERT_GT(pause, 10u);
  EXPECT_LT(frames[pause - 1].f0 + 20, frames[2].f0);
  size_t restart = pause;
  while (restart < frames.size() && frames[restart].voicing == 0) ++restart;
  ASSERT_LT(restart + 3, frames.size());
  EXPECT_GT(frames[restart + 3].f0, frames[pause - 1].f0 + 10);
}

// A voiceless stop before a vowel is released with aspiration; after S it
// is not.
TEST(FrameGenerator, AspirationAfterVoicelessStop) {
  auto has_aspiration = [](const std::vector<Frame>& frames) {
    for (const Frame& f : frames) {
      if (f.aspiration > 0) return true;
    }
    return false;
  };
  EXPECT_TRUE(has_aspiration(FramesOf({kP, kIH | kStressBit, kN})));
  EXPECT_FALSE(has_aspiration(FramesOf({kS, kP, kIH | kStressBit, kN})));
  EXPECT_FALSE(has_aspiration(FramesOf({kB, kIH | kStressBit, kN})));
}

TEST(FrameGenerator, EmptyTextGivesOnlyTheClosingSilence) {
  std::vector<Frame> frames = FramesOf({});
  EXPECT_FALSE(frames.empty());
  for (const Frame& f : frames) EXPECT_EQ(f.voicing, 0);
}

// Every phoneme and every extra segment has a row of its own in the table:
// a row left out would read as silence of no length.
TEST(Segments, EverySegmentHasTargets) {
  for (uint8_t id = kPauseShort; id < kSegmentCount; ++id) {
    const Segment& s = SegmentOf(id);
    EXPECT_GT(s.duration_ms_5, 0) << int(id);
    EXPECT_GT(s.f1, 0) << int(id);
    EXPECT_GT(s.f2, s.f1) << int(id);
    EXPECT_GT(s.f3, s.f2) << int(id);
    if (s.f1_end != 0) {
      EXPECT_GT(s.f2_end, s.f1_end) << int(id);
    }
  }
  for (uint8_t id = kIY; id <= kOY; ++id) {
    EXPECT_EQ(SegmentOf(id).flags & kVowelSegment, kVowelSegment) << int(id);
    EXPECT_GT(SegmentOf(id).voicing, 0) << int(id);
  }
}

}  // namespace
}  // namespace speech
}  // namespace morvelin
