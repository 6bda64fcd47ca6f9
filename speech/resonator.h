#ifndef MORVELIN_SPEECH_RESONATOR_H_
#define MORVELIN_SPEECH_RESONATOR_H_

#include <cstdint>

namespace morvelin {
namespace speech {

constexpr uint16_t kSampleRate = 11025;

// A second-order digital resonator y[n] = A x[n] + B y[n-1] + C y[n-2] with
// C = -exp(-2 pi BW T), B = 2 exp(-pi BW T) cos(2 pi F T), in 16-bit fixed
// point: B and C in Q14, A in Q12 (A can exceed 2 for a formant above a
// quarter of the sample rate). Samples saturate at the int16 range.
class Resonator {
 public:
  // A = 1 - B - C: unity gain at 0 Hz, as in a cascade of formants.
  void SetCascade(uint16_t frequency, uint16_t bandwidth);
  // A chosen for a gain near 1 at the centre frequency, as in parallel.
  void SetParallel(uint16_t frequency, uint16_t bandwidth);

  int16_t Step(int16_t x) {
    int32_t feedback =
        static_cast<int32_t>(b_) * y1_ + static_cast<int32_t>(c_) * y2_;
    int32_t y = (feedback >> 14) + ((static_cast<int32_t>(a_) * x) >> 12);
    if (y > 32767) y = 32767;
    if (y < -32768) y = -32768;
    y2_ = y1_;
    y1_ = static_cast<int16_t>(y);
    return y1_;
  }

  void Clear() { y1_ = y2_ = 0; }

  int16_t a() const { return a_; }
  int16_t b() const { return b_; }
  int16_t c() const { return c_; }

 private:
  void SetPoles(uint16_t frequency, uint16_t bandwidth);

  int16_t a_ = 0, b_ = 0, c_ = 0;
  int16_t y1_ = 0, y2_ = 0;
  int16_t radius_ = 0;  // exp(-pi BW T), Q15
};

// cos(2 pi f / kSampleRate) in Q15, for 0 <= f <= kSampleRate / 2.
int16_t CosineOfFrequency(uint16_t frequency);
// exp(-pi bandwidth / kSampleRate) in Q15, for bandwidths up to 2000 Hz.
int16_t PoleRadius(uint16_t bandwidth);

}  // namespace speech
}  // namespace morvelin

#endif  // MORVELIN_SPEECH_RESONATOR_H_
