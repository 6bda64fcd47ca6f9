#include "speech/speech_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace morvelin {
namespace speech {
namespace {

std::vector<uint8_t> Samples(const std::string& text) {
  // One engine serves all calls, so Start has to clear whatever the text before left behind.
  static SpeechEngine engine;
  engine.Start(reinterpret_cast<const uint8_t*>(text.data()),
               static_cast<uint16_t>(text.size()));
  std::vector<uint8_t> samples;
  uint8_t frame[kFrameSamples + 1];
  // A marker just behind the frame; a changed value shows that NextFrame wrote too far.
  frame[kFrameSamples] = 0x5A;
  uint16_t n;
  uint32_t frames = 0;
  while ((n = engine.NextFrame(frame)) > 0) {
    EXPECT_EQ(n, kFrameSamples);
    EXPECT_EQ(frame[kFrameSamples], 0x5A) << "wrote past the frame";
    samples.insert(samples.end(), frame, frame + n);
    ++frames;
  }
  EXPECT_EQ(frames, engine.TotalFrames());
  EXPECT_EQ(engine.NextFrame(frame), 0) << "speaks again after the end";
  return samples;
}

TEST(SpeechEngine, SameTextSameSamples) {
  std::vector<uint8_t> first = Samples("EREHT OLLEH");
  // A different text in between disturbs the engine's state, so equal results prove that Start
  // resets it.
  Samples("SOMETHING ELSE ENTIRELY");
  std::vector<uint8_t> again = Samples("EREHT OLLEH");
  EXPECT_EQ(first, again);
}

TEST(SpeechEngine, SpeechIsAudibleAndDoesNotClipMuch) {
  std::vector<uint8_t> samples = Samples("EREHT OLLEH");
  ASSERT_GT(samples.size(), 5000u);
  int clipped = 0;
  long long energy = 0;
  for (uint8_t s : samples) {
    if (s == 0 || s == 255) ++clipped;
    // Distance from the middle value 128, so that silence adds nothing to the energy.
    energy += (s - 128) * (s - 128);
  }
  double rms = std::sqrt(static_cast<double>(energy) / samples.size());
  EXPECT_GT(rms, 8.0);
  // The limit is a whole-number quotient: 5999 samples give 5, so at most 4 may be clipped.
  EXPECT_LT(clipped, static_cast<int>(samples.size() / 1000));
}

// The samples, bit for bit, of the engine whose intelligibility was
// measured (bench/intelligibility/run): a faster synthesis loop must give
// exactly these. A change meant to change the sound changes the figures
// here, with a new measurement of intelligibility.
TEST(SpeechEngine, SamplesAsMeasured) {
  struct Case {
    const char* text;
    size_t length;
    uint32_t fnv1a;
  } cases[] = {
      {"EREHT OLLEH", 11440, 0x20851860},                    // vowels, stops
      {"Hello there, how are you? 42.", 37950, 0xa7f6730b},  // pauses, digits
      {"SHE SELLS SIX THICK FISH; A CHURCH'S JUDGE.", 41250,
       0x54283087},  // fricatives, affricates
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> samples = Samples(c.text);
    uint32_t hash = 2166136261u;
    for (uint8_t s : samples) hash = (hash ^ s) * 16777619u;
    EXPECT_EQ(samples.size(), c.length) << c.text;
    EXPECT_EQ(hash, c.fnv1a) << c.text;
  }
}

TEST(SpeechEngine, SilenceStaysSilent) {
  for (const char* text : {"", "   ", ".,;"}) {
    std::vector<uint8_t> samples = Samples(text);
    ASSERT_FALSE(samples.empty()) << text;
    // Exact equality, because even a faint hum would be heard between words.
    for (uint8_t s : samples) ASSERT_EQ(s, 128) << '"' << text << '"';
  }
}

// A full 255-byte text of the worst kind (every letter spelt out) still
// ends, within the lengths a player must expect.
TEST(SpeechEngine, LongestTextEnds) {
  std::vector<uint8_t> samples = Samples(std::string(255, 'W'));
  EXPECT_GT(samples.size(), 10u * kSampleRate);
  EXPECT_LT(samples.size(), 300u * kSampleRate);
  std::vector<uint8_t> sentence = Samples(
      "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG AND THE QUICK BROWN FOX "
      "JUMPS OVER THE LAZY DOG AND THE QUICK BROWN FOX JUMPS OVER THE LAZY "
      "DOG AND THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG AND THE QUICK "
      "BROWN FOX JUMPS OVER THE LAZY DOG. 0123456789");
  EXPECT_GT(sentence.size(), 10u * kSampleRate);
  EXPECT_LT(sentence.size(), 30u * kSampleRate);
}

}  // namespace
}  // namespace speech
}  // namespace morvelin
