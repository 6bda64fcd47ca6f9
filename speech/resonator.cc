#include "speech/resonator.h"

namespace morvelin {
namespace speech {

void Resonator::SetPoles(uint16_t frequency, uint16_t bandwidth) {
  radius_ = PoleRadius(bandwidth);
  Wide w = CascadeOfRadius(radius_, frequency);
  b_ = static_cast<int16_t>(w.b);
  c_ = static_cast<int16_t>(w.c);
}

void Resonator::SetCascade(uint16_t frequency, uint16_t bandwidth) {
  radius_ = PoleRadius(bandwidth);
  Wide w = CascadeOfRadius(radius_, frequency);
  a_ = static_cast<int16_t>(w.a);
  b_ = static_cast<int16_t>(w.b);
  c_ = static_cast<int16_t>(w.c);
}

void Resonator::SetParallel(uint16_t frequency, uint16_t bandwidth) {
  SetPoles(frequency, bandwidth);
  // Peak gain of the poles is about 1 / ((1 - r) 2 sin(2 pi F T)); A is its
  // inverse. sin comes from the cosine of the frequency a quarter of the
  // sample rate away.
  uint16_t quarter = kSampleRate / 4;
  uint16_t offset =
      frequency > quarter ? frequency - quarter : quarter - frequency;
  int32_t sine = CosineOfFrequency(offset);
  int32_t one_minus_r = 32768 - radius_;
  // (1 - r) * 2 sin in Q15, to Q12.
  a_ = static_cast<int16_t>(((one_minus_r * sine) >> 14) >> 3);
  if (a_ < 1) a_ = 1;
}

}  // namespace speech
}  // namespace morvelin
