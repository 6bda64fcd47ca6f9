/*
 * Start converts the whole text to phonemes at once; each NextFrame then draws one frame of
 * parameters from the generator and renders it as samples.
 */
#include "speech/speech_engine.h"

#include "speech/text_to_phonemes.h"

namespace morvelin {
namespace speech {

void SpeechEngine::Start(const uint8_t* text, uint16_t length) {
  phoneme_count_ = TextToPhonemes(text, length, phonemes_, kMaxPhonemes);
  frames_.Start(phonemes_, phoneme_count_);
  synthesizer_.Reset();
}

uint16_t SpeechEngine::NextFrame(uint8_t* out) {
  Frame frame;
  if (!frames_.Next(&frame)) return 0;
  synthesizer_.Render(frame, out);
  return kFrameSamples;
}

}  // namespace speech
}  // namespace morvelin
