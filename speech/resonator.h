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

  // The coefficients and state widened to 32 bits, for an inner loop that
  // keeps several resonators in locals; Step and WideStep compute the same.
  struct Wide {
    int32_t a, b, c, y1, y2;
  };

  __attribute__((always_inline)) static int32_t WideStep(Wide& r, int32_t x) {
    int32_t y = ((r.b * r.y1 + r.c * r.y2) >> 14) + ((r.a * x) >> 12);
    if (y > 32767) y = 32767;
    if (y < -32768) y = -32768;
    r.y2 = r.y1;
    r.y1 = y;
    return y;
  }

  int16_t Step(int16_t x) {
    Wide r = Widen();
    int16_t y = static_cast<int16_t>(WideStep(r, x));
    Store(r);
    return y;
  }

  Wide Widen() const { return {a_, b_, c_, y1_, y2_}; }
  // Keeps the state of r (its coefficients are this resonator's).
  void Store(const Wide& r) {
    y1_ = static_cast<int16_t>(r.y1);
    y2_ = static_cast<int16_t>(r.y2);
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

// cos(pi i / 128) in Q15, i = 0..128.
namespace resonator_table {
inline constexpr int16_t kCosine[129] = {
    32767,  32757,  32728,  32678,  32609,  32521,  32412,  32285,  32137,
    31971,  31785,  31580,  31356,  31113,  30852,  30571,  30273,  29956,
    29621,  29268,  28898,  28510,  28105,  27683,  27245,  26790,  26319,
    25832,  25329,  24811,  24279,  23731,  23170,  22594,  22005,  21403,
    20787,  20159,  19519,  18868,  18204,  17530,  16846,  16151,  15446,
    14732,  14010,  13279,  12539,  11793,  11039,  10278,  9512,   8739,
    7962,   7179,   6393,   5602,   4808,   4011,   3212,   2410,   1608,
    804,    0,      -804,   -1608,  -2410,  -3212,  -4011,  -4808,  -5602,
    -6393,  -7179,  -7962,  -8739,  -9512,  -10278, -11039, -11793, -12539,
    -13279, -14010, -14732, -15446, -16151, -16846, -17530, -18204, -18868,
    -19519, -20159, -20787, -21403, -22005, -22594, -23170, -23731, -24279,
    -24811, -25329, -25832, -26319, -26790, -27245, -27683, -28105, -28510,
    -28898, -29268, -29621, -29956, -30273, -30571, -30852, -31113, -31356,
    -31580, -31785, -31971, -32137, -32285, -32412, -32521, -32609, -32678,
    -32728, -32757, -32767};
}  // namespace resonator_table

// cos(2 pi f / kSampleRate) in Q15, for 0 <= f <= kSampleRate / 2.
constexpr int16_t CosineOfFrequency(uint16_t frequency) {
  if (frequency > kSampleRate / 2) frequency = kSampleRate / 2;
  // Position in the table in 1/256 steps: f / (fs / 2) * 128 * 256.
  uint32_t position = (static_cast<uint32_t>(frequency) << 16) / kSampleRate;
  uint16_t index = static_cast<uint16_t>(position >> 8);
  int32_t fraction = static_cast<int32_t>(position & 0xFF);
  if (index >= 128) return resonator_table::kCosine[128];
  int32_t low = resonator_table::kCosine[index];
  int32_t high = resonator_table::kCosine[index + 1];
  return static_cast<int16_t>(low + (((high - low) * fraction) >> 8));
}

// exp(-pi bandwidth / kSampleRate) in Q15, for bandwidths up to 2000 Hz.
constexpr int16_t PoleRadius(uint16_t bandwidth) {
  if (bandwidth > 2000) bandwidth = 2000;
  // x = pi BW / fs in Q15, then the Taylor series of exp(-x) to x^4 (x is
  // at most 0.57, where the next term is below 5e-4).
  int32_t x = static_cast<int32_t>(bandwidth) * 9337 / 1000;
  int32_t x2 = (x * x) >> 15;
  int32_t x3 = (x2 * x) >> 15;
  int32_t x4 = (x3 * x) >> 15;
  int32_t r = 32768 - x + x2 / 2 - x3 / 6 + x4 / 24;
  if (r > 32767) r = 32767;
  return static_cast<int16_t>(r);
}

// The coefficients of a cascade resonator (A = 1 - B - C: unity gain at
// 0 Hz) from its pole radius (PoleRadius), its state zero.
constexpr Resonator::Wide CascadeOfRadius(int32_t radius, uint16_t frequency) {
  // 2 r cos in Q14 is r cos in Q15.
  int16_t b =
      static_cast<int16_t>((radius * CosineOfFrequency(frequency)) >> 15);
  int16_t c = static_cast<int16_t>(-((radius * radius) >> 16));
  int16_t a = static_cast<int16_t>((16384 - b - c) >> 2);
  return {a, b, c, 0, 0};
}

// The same from the bandwidth; at compile time for a fixed formant.
constexpr Resonator::Wide CascadeCoefficients(uint16_t frequency,
                                              uint16_t bandwidth) {
  return CascadeOfRadius(PoleRadius(bandwidth), frequency);
}

}  // namespace speech
}  // namespace morvelin

#endif  // MORVELIN_SPEECH_RESONATOR_H_
