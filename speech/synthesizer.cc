#include "speech/synthesizer.h"

namespace morvelin {
namespace speech {
namespace {

// Scale of each source per unit of amplitude (0 to 64).
constexpr int32_t kVoiceGain = 48;
constexpr int32_t kAspirationGain = 24;
constexpr int32_t kFricationGain = 48;
constexpr int32_t kBypassGain = 24;
// Share of the voice kept by the spectral tilt filter per sample, Q15: a
// gentle low-pass that softens the pulse's sharp closure.
constexpr int32_t kTilt = 20000;
// The 16-bit mix peaks near 8000 in vowels: this shift brings it close to
// the full 8-bit range; louder peaks clip.
constexpr int kOutputShift = 6;
constexpr uint16_t kFourthFormant = 3500;
constexpr uint16_t kFourthBandwidth = 250;

int16_t Saturate(int32_t v) {
  if (v > 32767) return 32767;
  if (v < -32768) return -32768;
  return static_cast<int16_t>(v);
}

}  // namespace

void Synthesizer::Reset() {
  for (Resonator& r : formant_) r.Clear();
  formant_[3].SetCascade(kFourthFormant, kFourthBandwidth);
  frication_.Clear();
  noise_ = 0x1234;
  period_ = 0;
  position_ = 0;
  open_ = 1;
  open_step_ = 0;
  tilt_ = 0;
  voicing_ = aspiration_ = frication_amplitude_ = bypass_ = 0;
  peak_ = 0;
}

int16_t Synthesizer::Noise() {
  noise_ = static_cast<uint16_t>(noise_ * 25173u + 13849u);
  return static_cast<int16_t>(noise_);
}

// The derivative of the glottal flow over one period: x (2 - 3 x) over the
// open phase (x from 0 to 1), then closed. Its sharp fall at closure is the
// main excitation of the vocal tract.
int16_t Synthesizer::Glottis(uint16_t f0) {
  if (position_ >= period_) {
    position_ = 0;
    if (f0 < 50) f0 = 50;
    period_ = static_cast<uint16_t>(kSampleRate / f0);
    open_ = static_cast<uint16_t>(period_ * 6 / 10);
    if (open_ == 0) open_ = 1;
    open_step_ = static_cast<uint16_t>(32767 / open_);
  }
  int32_t g = 0;
  if (position_ < open_) {
    int32_t x = static_cast<int32_t>(position_) * open_step_;
    g = (x * (65536 - 3 * x)) >> 15;
  }
  ++position_;
  return static_cast<int16_t>(g);
}

void Synthesizer::Render(const Frame& frame, uint8_t* out) {
  formant_[0].SetCascade(frame.f1, frame.b1);
  formant_[1].SetCascade(frame.f2, frame.b2);
  formant_[2].SetCascade(frame.f3, frame.b3);
  if (frame.frication_hz != 0) {
    frication_.SetParallel(frame.frication_hz, frame.frication_bw);
  }
  // Each amplitude moves linearly to the frame's value over the frame.
  int32_t voicing_step =
      ((static_cast<int32_t>(frame.voicing) << 8) - voicing_) / kFrameSamples;
  int32_t aspiration_step =
      ((static_cast<int32_t>(frame.aspiration) << 8) - aspiration_) /
      kFrameSamples;
  int32_t frication_step =
      ((static_cast<int32_t>(frame.frication) << 8) - frication_amplitude_) /
      kFrameSamples;
  int32_t bypass_step =
      ((static_cast<int32_t>(frame.bypass) << 8) - bypass_) / kFrameSamples;

  for (uint16_t i = 0; i < kFrameSamples; ++i) {
    voicing_ += voicing_step;
    aspiration_ += aspiration_step;
    frication_amplitude_ += frication_step;
    bypass_ += bypass_step;

    int32_t glottis = Glottis(frame.f0);
    tilt_ = Saturate(tilt_ + (((glottis - tilt_) * kTilt) >> 15));
    int32_t voice = (tilt_ * ((voicing_ * kVoiceGain) >> 8)) >> 15;
    int16_t noise = Noise();
    int32_t breath = (noise * ((aspiration_ * kAspirationGain) >> 8)) >> 15;

    int16_t tract = Saturate(voice + breath);
    for (int k = 3; k >= 0; --k) tract = formant_[k].Step(tract);

    int32_t hiss = 0;
    if (frication_amplitude_ > 0) {
      int16_t source = Saturate(
          (noise * ((frication_amplitude_ * kFricationGain) >> 8)) >> 15);
      hiss = frication_.Step(source);
    }
    int32_t flat = (noise * ((bypass_ * kBypassGain) >> 8)) >> 15;

    int16_t mix = Saturate(static_cast<int32_t>(tract) + hiss + flat);
    int16_t magnitude = mix < 0 ? static_cast<int16_t>(-(mix + 1)) : mix;
    if (magnitude > peak_) peak_ = magnitude;
    int32_t sample = (static_cast<int32_t>(mix) >> kOutputShift) + 128;
    out[i] = static_cast<uint8_t>(sample < 0 ? 0 : sample > 255 ? 255 : sample);
  }
}

}  // namespace speech
}  // namespace morvelin
