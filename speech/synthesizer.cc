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

// The state the sample loop works on.
struct Voice {
  Resonator::Wide f3, f2, f1, hiss_filter;
  int32_t f4_y1, f4_y2;
  int32_t voicing, aspiration, frication, bypass;
  int32_t voicing_step, aspiration_step, frication_step, bypass_step;
  uint16_t noise;
  uint16_t position, period, open, open_step;
  uint16_t new_period, new_open, new_open_step;
  int32_t x;  // Q15 phase in the open part of the glottal period
  int32_t tilt;
  int32_t peak;
};

constexpr Resonator::Wide kFourth =
    CascadeCoefficients(kFourthFormant, kFourthBandwidth);

// One frame of samples; kNoise false leaves out the noise sources, for a
// frame where they are silent throughout.
template <bool kNoise>
void RenderSamples(Voice& v, uint8_t* out) {
  for (uint16_t i = 0; i < kFrameSamples; ++i) {
    v.voicing += v.voicing_step;
    if (kNoise) {
      v.aspiration += v.aspiration_step;
      v.frication += v.frication_step;
      v.bypass += v.bypass_step;
    }

    // The derivative of the glottal flow over one period: x (2 - 3 x) over
    // the open phase (x from 0 to 1), then closed. Its sharp fall at
    // closure is the main excitation of the vocal tract.
    if (v.position >= v.period) {
      v.position = 0;
      v.period = v.new_period;
      v.open = v.new_open;
      v.open_step = v.new_open_step;
      v.x = 0;
    }
    int32_t glottis = 0;
    if (v.position < v.open) {
      glottis = (v.x * (65536 - 3 * v.x)) >> 15;
      v.x += v.open_step;
    }
    ++v.position;

    v.tilt = Saturate(v.tilt + (((glottis - v.tilt) * kTilt) >> 15));
    int32_t voice = (v.tilt * ((v.voicing * kVoiceGain) >> 8)) >> 15;
    v.noise = static_cast<uint16_t>(v.noise * 25173u + 13849u);
    int32_t n = static_cast<int16_t>(v.noise);
    int32_t source = voice;
    if (kNoise) source += (n * ((v.aspiration * kAspirationGain) >> 8)) >> 15;

    // The fourth formant is fixed: its coefficients are constants.
    int32_t tract = ((kFourth.b * v.f4_y1 + kFourth.c * v.f4_y2) >> 14) +
                    ((kFourth.a * source) >> 12);
    if (tract > 32767) tract = 32767;
    if (tract < -32768) tract = -32768;
    v.f4_y2 = v.f4_y1;
    v.f4_y1 = tract;
    tract = Resonator::WideStep(v.f3, tract);
    tract = Resonator::WideStep(v.f2, tract);
    tract = Resonator::WideStep(v.f1, tract);

    int32_t hiss = 0, flat = 0;
    if (kNoise && v.frication > 0) {
      hiss = Resonator::WideStep(
          v.hiss_filter, (n * ((v.frication * kFricationGain) >> 8)) >> 15);
    }
    if (kNoise) flat = (n * ((v.bypass * kBypassGain) >> 8)) >> 15;

    int32_t mix = Saturate(tract + hiss + flat);
    int32_t magnitude = mix ^ (mix >> 31);  // -(mix + 1) below zero
    if (magnitude > v.peak) v.peak = magnitude;
    int32_t sample = (mix >> kOutputShift) + 128;
    out[i] = static_cast<uint8_t>(sample < 0 ? 0 : sample > 255 ? 255 : sample);
  }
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

  // A glottal period that starts in this frame takes the frame's pitch.
  uint16_t f0 = frame.f0 < 50 ? 50 : frame.f0;
  uint16_t new_period = static_cast<uint16_t>(kSampleRate / f0);
  uint16_t new_open = static_cast<uint16_t>(new_period * 6 / 10);
  if (new_open == 0) new_open = 1;
  uint16_t new_open_step = static_cast<uint16_t>(32767 / new_open);

  // The loop works on a copy of the state, written back after it: the
  // same arithmetic as one sample at a time through the members, in fewer
  // instructions. Amplitudes stay within 0 to 255 (Q8), so the sources and
  // their sum stay inside 16 bits without saturating.
  Voice v;
  v.f3 = formant_[2].Widen();
  v.f2 = formant_[1].Widen();
  v.f1 = formant_[0].Widen();
  v.hiss_filter = frication_.Widen();
  Resonator::Wide f4 = formant_[3].Widen();
  v.f4_y1 = f4.y1;
  v.f4_y2 = f4.y2;
  v.voicing = voicing_;
  v.aspiration = aspiration_;
  v.frication = frication_amplitude_;
  v.bypass = bypass_;
  v.voicing_step = voicing_step;
  v.aspiration_step = aspiration_step;
  v.frication_step = frication_step;
  v.bypass_step = bypass_step;
  v.noise = noise_;
  v.position = position_;
  v.period = period_;
  v.open = open_;
  v.open_step = open_step_;
  v.new_period = new_period;
  v.new_open = new_open;
  v.new_open_step = new_open_step;
  v.x = static_cast<int32_t>(position_) * open_step_;
  v.tilt = tilt_;
  v.peak = peak_;
  // Where no noise source sounds or moves in this frame (vowels, nasals),
  // a loop without them gives the same samples.
  bool quiet = aspiration_ == 0 && aspiration_step == 0 &&
               frication_amplitude_ == 0 && frication_step == 0 &&
               bypass_ == 0 && bypass_step == 0;
  if (quiet) {
    RenderSamples<false>(v, out);
  } else {
    RenderSamples<true>(v, out);
  }
  f4.y1 = v.f4_y1;
  f4.y2 = v.f4_y2;
  formant_[3].Store(f4);
  formant_[2].Store(v.f3);
  formant_[1].Store(v.f2);
  formant_[0].Store(v.f1);
  frication_.Store(v.hiss_filter);
  voicing_ = v.voicing;
  aspiration_ = v.aspiration;
  frication_amplitude_ = v.frication;
  bypass_ = v.bypass;
  noise_ = v.noise;
  position_ = v.position;
  period_ = v.period;
  open_ = v.open;
  open_step_ = v.open_step;
  tilt_ = static_cast<int16_t>(v.tilt);
  peak_ = static_cast<int16_t>(v.peak);
}

}  // namespace speech
}  // namespace morvelin
