#include "speech/resonator.h"

namespace morvelin {
namespace speech {
namespace {

// cos(pi i / 128) in Q15, i = 0..128.
constexpr int16_t kCosine[129] = {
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

}  // namespace

int16_t CosineOfFrequency(uint16_t frequency) {
  if (frequency > kSampleRate / 2) frequency = kSampleRate / 2;
  // Position in the table in 1/256 steps: f / (fs / 2) * 128 * 256.
  uint32_t position = (static_cast<uint32_t>(frequency) << 16) / kSampleRate;
  uint16_t index = static_cast<uint16_t>(position >> 8);
  int32_t fraction = static_cast<int32_t>(position & 0xFF);
  if (index >= 128) return kCosine[128];
  int32_t low = kCosine[index];
  int32_t high = kCosine[index + 1];
  return static_cast<int16_t>(low + (((high - low) * fraction) >> 8));
}

int16_t PoleRadius(uint16_t bandwidth) {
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

void Resonator::SetPoles(uint16_t frequency, uint16_t bandwidth) {
  radius_ = PoleRadius(bandwidth);
  int32_t r = radius_;
  // 2 r cos in Q14 is r cos in Q15.
  b_ = static_cast<int16_t>((r * CosineOfFrequency(frequency)) >> 15);
  c_ = static_cast<int16_t>(-((r * r) >> 16));
}

void Resonator::SetCascade(uint16_t frequency, uint16_t bandwidth) {
  SetPoles(frequency, bandwidth);
  a_ = static_cast<int16_t>((16384 - b_ - c_) >> 2);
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
