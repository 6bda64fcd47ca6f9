#ifndef MORVELIN_SPEECH_FRAME_H_
#define MORVELIN_SPEECH_FRAME_H_

#include <cstdint>

namespace morvelin {
namespace speech {

// 10 ms of speech at 11025 samples a second.
constexpr uint16_t kFrameSamples = 110;

// The synthesiser's controls for one frame. Amplitudes are linear, 0 to 64.
struct Frame {
  uint16_t f0;  // pitch, Hz
  uint16_t f1, f2, f3;
  uint16_t b1, b2, b3;
  uint8_t voicing, aspiration, frication, bypass;
  uint16_t frication_hz, frication_bw;
};

}  // namespace speech
}  // namespace morvelin

#endif  // MORVELIN_SPEECH_FRAME_H_
