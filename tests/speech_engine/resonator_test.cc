#include "speech/resonator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace morvelin {
namespace speech {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kT = 1.0 / kSampleRate;

struct Band {
  uint16_t frequency, bandwidth;
};
constexpr Band kBands[] = {{0, 100},    {270, 60},    {730, 90},
                           {1090, 100}, {2290, 90},   {3500, 250},
                           {4800, 600}, {5500, 2000}, {300, 30}};

TEST(Resonator, CascadeCoefficientsMatchTheFormulas) {
  for (const Band& band : kBands) {
    Resonator r;
    r.SetCascade(band.frequency, band.bandwidth);
    double c = -std::exp(-2 * kPi * band.bandwidth * kT);
    double b = 2 * std::exp(-kPi * band.bandwidth * kT) *
               std::cos(2 * kPi * band.frequency * kT);
    double a = 1 - b - c;
    // The series for the radius loses a little at the widest bandwidths.
    double tolerance = band.bandwidth > 1000 ? 1e-3 : 3e-4;
    EXPECT_NEAR(r.b() / 16384.0, b, tolerance) << band.frequency;
    EXPECT_NEAR(r.c() / 16384.0, c, tolerance) << band.frequency;
    EXPECT_NEAR(r.a() / 4096.0, a, 2 * tolerance) << band.frequency;
  }
}

TEST(Resonator, CosineAndRadiusTables) {
  for (uint16_t f = 0; f <= kSampleRate / 2; f += 37) {
    EXPECT_NEAR(CosineOfFrequency(f) / 32768.0, std::cos(2 * kPi * f * kT),
                2e-4)
        << f;
  }
  for (uint16_t bw = 0; bw <= 2000; bw += 25) {
    EXPECT_NEAR(PoleRadius(bw) / 32768.0, std::exp(-kPi * bw * kT), 6e-4) << bw;
  }
}

// Fed a constant, a cascade resonator settles at that constant (gain 1 at
// 0 Hz); a parallel one rings at its centre with a gain near 1.
TEST(Resonator, Gains) {
  Resonator cascade;
  cascade.SetCascade(500, 80);
  int16_t y = 0;
  for (int i = 0; i < 4000; ++i) y = cascade.Step(1000);
  EXPECT_NEAR(y, 1000, 25);

  for (uint16_t f : {1000, 2600, 4800}) {
    Resonator parallel;
    parallel.SetParallel(f, 400);
    int16_t peak = 0;
    for (int i = 0; i < 4000; ++i) {
      double x = 8000 * std::sin(2 * kPi * f * kT * i);
      int16_t out = parallel.Step(static_cast<int16_t>(x));
      if (i > 2000 && out > peak) peak = out;
    }
    EXPECT_NEAR(peak / 8000.0, 1.0, 0.2) << f;
  }
}

// A loud input saturates instead of wrapping around.
TEST(Resonator, Saturates) {
  Resonator r;
  r.SetCascade(300, 40);
  int16_t low = 0, high = 0;
  for (int i = 0; i < 2000; ++i) {
    int16_t y = r.Step((i / 18) % 2 ? 32767 : -32768);
    if (y < low) low = y;
    if (y > high) high = y;
  }
  EXPECT_EQ(high, 32767);
  EXPECT_EQ(low, -32768);
}

}  // namespace
}  // namespace speech
}  // namespace morvelin
