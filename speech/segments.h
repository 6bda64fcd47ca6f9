#ifndef MORVELIN_SPEECH_SEGMENTS_H_
#define MORVELIN_SPEECH_SEGMENTS_H_

#include <cstdint>

#include "speech/phonemes.h"

namespace morvelin {
namespace speech {

// The acoustic pieces speech is built from. Each phoneme has a segment of
// the same value (for a stop or an affricate: its closure); a stop's burst,
// the aspiration after a voiceless stop and an affricate's friction follow
// it as segments of their own.
enum SegmentId : uint8_t {
  kBurstP = kPhonemeCount,
  kBurstB,
  kBurstT,
  kBurstD,
  kBurstK,
  kBurstG,
  kAspiration,
  kFrictionCH,
  kFrictionJH,
  kSegmentCount
};

enum SegmentFlags : uint8_t {
  kVowelSegment = 1,
  // Formant targets come from the segment that follows.
  kFormantsOfNext = 2,
};

// Targets of one segment. Amplitudes are linear, 0 to 64.
struct Segment {
  uint16_t f1, f2, f3;  // formant frequencies, Hz
  // For a diphthong, the targets it glides to; 0 for a steady segment.
  uint16_t f1_end, f2_end, f3_end;
  uint8_t b1, b2, b3;  // formant bandwidths, Hz
  uint8_t voicing, aspiration, frication, bypass;
  uint8_t frication_hz_100;  // centre of the frication resonator, 100 Hz
  uint8_t frication_bw_10;   // its bandwidth, 10 Hz
  uint8_t duration_ms_5;     // stressed duration, units of 5 ms
  uint8_t transition;        // frames to reach the targets from a boundary
  uint8_t dominance;         // weight of these targets at a boundary
  uint8_t flags;
};

const Segment& SegmentOf(uint8_t id);

// Writes the segments a phoneme is spoken as (at most 3) and returns their
// number; next is the phoneme after it, previous the one before.
uint8_t SegmentsOf(Phoneme phoneme, Phoneme previous, Phoneme next,
                   uint8_t* out);

}  // namespace speech
}  // namespace morvelin

#endif  // MORVELIN_SPEECH_SEGMENTS_H_
