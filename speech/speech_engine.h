#ifndef MORVELIN_SPEECH_SPEECH_ENGINE_H_
#define MORVELIN_SPEECH_SPEECH_ENGINE_H_

#include <cstdint>

#include "speech/frame.h"
#include "speech/frame_generator.h"
#include "speech/synthesizer.h"

namespace morvelin {
namespace speech {

// Text to speech, one frame at a time, so that a player can synthesise the
// next frames while the earlier ones sound. Needs no heap: all its state is
// inside the object (about 4 KB).
class SpeechEngine {
 public:
  static constexpr uint16_t kMaxPhonemes = 768;

  // Prepares the speech of a CP437 text; the text need not outlive the call.
  void Start(const uint8_t* text, uint16_t length);

  // Writes the next kFrameSamples unsigned 8-bit samples at kSampleRate and
  // returns kFrameSamples, or returns 0 once the speech has ended.
  uint16_t NextFrame(uint8_t* out);

  uint32_t TotalFrames() const { return frames_.TotalFrames(); }
  const uint8_t* Phonemes() const { return phonemes_; }
  uint16_t PhonemeCount() const { return phoneme_count_; }
  int16_t Peak() const { return synthesizer_.Peak(); }

 private:
  uint8_t phonemes_[kMaxPhonemes];
  uint16_t phoneme_count_ = 0;
  FrameGenerator frames_;
  Synthesizer synthesizer_;
};

}  // namespace speech
}  // namespace morvelin

#endif  // MORVELIN_SPEECH_SPEECH_ENGINE_H_
