#ifndef MORVELIN_SPEECH_FRAME_GENERATOR_H_
#define MORVELIN_SPEECH_FRAME_GENERATOR_H_

#include <cstdint>

#include "speech/frame.h"
#include "speech/phonemes.h"

namespace morvelin {
namespace speech {

// Turns a phoneme string into frames: each phoneme becomes its segments with
// durations from stress and position, formants glide between neighbouring
// targets, and the pitch falls through each sentence with a rise on every
// stressed vowel.
class FrameGenerator {
 public:
  static constexpr uint16_t kMaxSegments = 1024;

  // phonemes: codes as TextToPhonemes writes them. Segments beyond
  // kMaxSegments are dropped.
  void Start(const uint8_t* phonemes, uint16_t count);

  // The next frame; false once all are given.
  bool Next(Frame* frame);

  uint32_t TotalFrames() const { return total_frames_; }

 private:
  struct Formants {
    int32_t f1, f2, f3, b1, b2, b3;
  };

  void Add(uint8_t segment, uint8_t frames, bool stressed);
  void StartSegment();
  Formants StartTargets(uint16_t index) const;
  Formants EndTargets(uint16_t index) const;
  uint8_t Dominance(uint16_t index) const;
  uint16_t PitchTarget() const;

  uint8_t segment_[kMaxSegments];
  uint8_t frames_[kMaxSegments];
  bool stressed_[kMaxSegments];
  uint16_t segment_count_ = 0;
  uint32_t total_frames_ = 0;

  uint16_t current_ = 0;  // segment
  uint8_t frame_ = 0;     // frame within it
  uint16_t phrase_frames_ = 0;
  uint16_t phrase_position_ = 0;
  uint16_t f0_ = 0;
};

}  // namespace speech
}  // namespace morvelin

#endif  // MORVELIN_SPEECH_FRAME_GENERATOR_H_
