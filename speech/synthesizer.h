#ifndef MORVELIN_SPEECH_SYNTHESIZER_H_
#define MORVELIN_SPEECH_SYNTHESIZER_H_

#include <cstdint>

#include "speech/frame.h"
#include "speech/resonator.h"

namespace morvelin {
namespace speech {

// A formant synthesiser: a glottal pulse and aspiration noise through four
// cascaded formant resonators, frication noise through one parallel
// resonator and a flat path. Amplitudes glide across each frame so that no
// step clicks; formants change at frame edges.
class Synthesizer {
 public:
  void Reset();
  // Writes kFrameSamples unsigned 8-bit samples (silence is 0x80).
  void Render(const Frame& frame, uint8_t* out);

  // The largest magnitude the 16-bit mix reached since Reset, for tuning
  // the output level.
  int16_t Peak() const { return peak_; }

 private:
  Resonator formant_[4];
  Resonator frication_;
  uint16_t noise_ = 0;
  uint16_t period_ = 0;     // samples in the current glottal period
  uint16_t position_ = 0;   // sample within it
  uint16_t open_ = 1;       // samples of its open phase
  uint16_t open_step_ = 0;  // Q15 phase advance per open sample
  int16_t tilt_ = 0;
  // Current amplitudes in Q8, gliding to the frame's.
  int32_t voicing_ = 0, aspiration_ = 0, frication_amplitude_ = 0, bypass_ = 0;
  int16_t peak_ = 0;
};

}  // namespace speech
}  // namespace morvelin

#endif  // MORVELIN_SPEECH_SYNTHESIZER_H_
