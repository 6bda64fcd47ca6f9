/*
 * Expands phonemes into parallel arrays of segments, frame counts and stress flags, then walks
 * them one frame per Next call. Start must run first, since it fills the arrays and rewinds the
 * cursor held in current_ and frame_. Next blends the targets of the current segment with those of
 * its neighbours, asks PitchTarget for the pitch and then moves the cursor. StartSegment measures
 * a sentence as the cursor enters it, which lets PitchTarget spread the fall over its length.
 */
#include "speech/frame_generator.h"

#include "speech/segments.h"

namespace morvelin {
namespace speech {
namespace {

constexpr uint16_t kPitchStart = 132;  // Hz at a sentence's start
constexpr uint16_t kPitchDrop = 30;    // fall across the sentence
constexpr uint16_t kStressRise = 22;
constexpr uint16_t kFinalFall = 16;  // extra fall at a sentence's end
constexpr uint16_t kFinalFrames = 30;

bool IsPauseSegment(uint8_t id) { return id <= kPauseLong; }

// The phoneme at index, or a long pause beyond either end.
Phoneme PhonemeAt(const uint8_t* phonemes, uint16_t count, int index) {
  // The index is signed so that Start can ask for the neighbour before the first phoneme; the ends
  // then behave like silence.
  if (index < 0 || index >= count) return kPauseLong;
  return static_cast<Phoneme>(phonemes[index] & ~kStressBit);
}

// Whether the phoneme at index belongs to the last word before a sentence
// ends.
bool InLastWord(const uint8_t* phonemes, uint16_t count, uint16_t index) {
  // A word or short pause means more words follow in the sentence. Running out of phonemes counts
  // as a sentence end.
  for (uint16_t i = index + 1; i < count; ++i) {
    Phoneme p = PhonemeAt(phonemes, count, i);
    if (p == kPauseWord || p == kPauseShort) return false;
    if (p == kPauseLong) return true;
  }
  return true;
}

// Linear blend in whole numbers; the denominator must not be zero. The 32-bit type leaves room for
// the product before the division.
int32_t Mix(int32_t from, int32_t to, int32_t numerator, int32_t denominator) {
  return from + (to - from) * numerator / denominator;
}

}  // namespace

void FrameGenerator::Add(uint8_t segment, uint8_t frames, bool stressed) {
  // Dropping zero-length segments keeps each stored frame count at least 1, which Next relies on
  // when it divides by the length.
  if (segment_count_ >= kMaxSegments || frames == 0) return;
  segment_[segment_count_] = segment;
  frames_[segment_count_] = frames;
  stressed_[segment_count_] = stressed;
  ++segment_count_;
  total_frames_ += frames;
}

void FrameGenerator::Start(const uint8_t* phonemes, uint16_t count) {
  segment_count_ = 0;
  total_frames_ = 0;
  for (uint16_t i = 0; i < count; ++i) {
    Phoneme phoneme = PhonemeAt(phonemes, count, i);
    bool stressed = (phonemes[i] & kStressBit) != 0;
    uint8_t ids[3];
    uint8_t n = SegmentsOf(phoneme, PhonemeAt(phonemes, count, i - 1),
                           PhonemeAt(phonemes, count, i + 1), ids);
    for (uint8_t k = 0; k < n; ++k) {
      const Segment& segment = SegmentOf(ids[k]);
      // Durations in 5 ms units, to frames of 10 ms.
      uint16_t units = segment.duration_ms_5;
      // An unstressed vowel of 20 units shrinks to 14, and in the last word grows to 18; the
      // rounding below makes that 9 frames.
      if (segment.flags & kVowelSegment) {
        if (!stressed) units = units * 7 / 10;
        if (InLastWord(phonemes, count, i)) units = units * 13 / 10;
      }
      uint16_t frames = (units + 1) / 2;
      if (frames == 0 && units > 0) frames = 1;
      Add(ids[k], static_cast<uint8_t>(frames), stressed);
    }
  }
  // The voice dies away into a short silence.
  Add(kPauseShort, SegmentOf(kPauseShort).duration_ms_5 / 2, false);
  current_ = 0;
  frame_ = 0;
  f0_ = kPitchStart;
  phrase_frames_ = 0;
  if (segment_count_ > 0) StartSegment();
}

// Does nothing in the middle of a sentence. The long pause is left out of the length, so the pitch
// finishes its fall on the last sound before it.
void FrameGenerator::StartSegment() {
  // A sentence starts at the first segment or after a long pause; its length
  // in frames shapes the pitch.
  if (current_ == 0 || segment_[current_ - 1] == kPauseLong) {
    phrase_frames_ = 0;
    phrase_position_ = 0;
    for (uint16_t i = current_; i < segment_count_; ++i) {
      if (segment_[i] == kPauseLong) break;
      phrase_frames_ += frames_[i];
    }
  }
}

FrameGenerator::Formants FrameGenerator::StartTargets(uint16_t index) const {
  const Segment& s = SegmentOf(segment_[index]);
  // Such a segment has no formants of its own and takes those of the segment after it, following a
  // chain of them if need be. Before a pause or at the end of the list it uses its own table
  // values.
  if ((s.flags & kFormantsOfNext) && index + 1 < segment_count_ &&
      !IsPauseSegment(segment_[index + 1])) {
    return StartTargets(index + 1);
  }
  return {s.f1, s.f2, s.f3, s.b1, s.b2, s.b3};
}

FrameGenerator::Formants FrameGenerator::EndTargets(uint16_t index) const {
  const Segment& s = SegmentOf(segment_[index]);
  Formants f = StartTargets(index);
  // A zero f1_end marks a steady segment. The bandwidths have no end values and keep those of the
  // start.
  if (s.f1_end != 0) {
    f.f1 = s.f1_end;
    f.f2 = s.f2_end;
    f.f3 = s.f3_end;
  }
  return f;
}

uint8_t FrameGenerator::Dominance(uint16_t index) const {
  return SegmentOf(segment_[index]).dominance;
}

uint16_t FrameGenerator::PitchTarget() const {
  // A sentence with no frames before its pause would otherwise divide by zero.
  uint16_t length = phrase_frames_ > 0 ? phrase_frames_ : 1;
  int32_t target = kPitchStart -
                   static_cast<int32_t>(kPitchDrop) * phrase_position_ / length;
  if (stressed_[current_] &&
      (SegmentOf(segment_[current_]).flags & kVowelSegment)) {
    target += kStressRise;
  }
  // In a phrase of 100 frames, frame 99 has dropped 29 Hz and falls a further 15, giving 88 unless
  // stressed. A phrase shorter than 30 frames starts inside the final fall: with 10 frames the
  // first target is already 122.
  if (phrase_position_ + kFinalFrames > length) {
    target -= static_cast<int32_t>(kFinalFall) *
              (phrase_position_ + kFinalFrames - length) / kFinalFrames;
  }
  return static_cast<uint16_t>(target);
}

bool FrameGenerator::Next(Frame* frame) {
  if (current_ >= segment_count_) return false;
  const Segment& s = SegmentOf(segment_[current_]);
  int32_t length = frames_[current_];
  int32_t d = frame_;

  Formants start = StartTargets(current_);
  Formants end = EndTargets(current_);
  bool has_previous = current_ > 0;
  bool has_next = current_ + 1 < segment_count_;
  // Without a neighbour the segment's own target stands in with weight 0, so the edge keeps its
  // value.
  Formants previous = has_previous ? EndTargets(current_ - 1) : start;
  Formants next = has_next ? StartTargets(current_ + 1) : end;
  int32_t w = Dominance(current_);
  int32_t w_previous = has_previous ? Dominance(current_ - 1) : 0;
  int32_t w_next = has_next ? Dominance(current_ + 1) : 0;
  int32_t h = s.transition;
  if (h > length) h = length;

  int32_t values[6];
  // The loop walks the fields in declaration order, so values[k] below depends on the order of
  // Formants.
  const int32_t* starts = &start.f1;
  const int32_t* ends = &end.f1;
  const int32_t* previous_values = &previous.f1;
  const int32_t* next_values = &next.f1;
  for (int k = 0; k < 6; ++k) {
    int32_t base = Mix(starts[k], ends[k], d, length);
    // The value at the boundary leans to the more dominant side: weight 10 at 500 against weight
    // 30 at 900 gives 800. The segment before computes the same figure as its right edge, so the
    // two glides meet.
    int32_t left = w + w_previous > 0
                       ? (w * starts[k] + w_previous * previous_values[k]) /
                             (w + w_previous)
                       : starts[k];
    int32_t right = w + w_next > 0
                        ? (w * ends[k] + w_next * next_values[k]) / (w + w_next)
                        : ends[k];
    int32_t v = base;
    // Frames are taken at their midpoints: with h of 4, frame 0 is 1/8 of the way from the
    // boundary and frame 3 is 7/8.
    if (d < h) v = Mix(left, base, 2 * d + 1, 2 * h);
    int32_t from_end = length - 1 - d;
    // This starts from v, not base, so a segment too short for two separate glides carries both.
    if (from_end < h) v = Mix(right, v, 2 * from_end + 1, 2 * h);
    values[k] = v;
  }
  frame->f1 = static_cast<uint16_t>(values[0]);
  frame->f2 = static_cast<uint16_t>(values[1]);
  frame->f3 = static_cast<uint16_t>(values[2]);
  frame->b1 = static_cast<uint16_t>(values[3]);
  frame->b2 = static_cast<uint16_t>(values[4]);
  frame->b3 = static_cast<uint16_t>(values[5]);
  // Amplitudes are not blended; they switch at the segment's edge.
  frame->voicing = s.voicing;
  frame->aspiration = s.aspiration;
  frame->frication = s.frication;
  frame->bypass = s.bypass;
  frame->frication_hz = static_cast<uint16_t>(s.frication_hz_100 * 100);
  frame->frication_bw = static_cast<uint16_t>(s.frication_bw_10 * 10);
  // A velar burst sounds where the next vowel's second formant lies.
  if ((segment_[current_] == kBurstK || segment_[current_] == kBurstG) &&
      has_next) {
    frame->frication_hz = static_cast<uint16_t>(next.f2 + 200);
  }

  uint16_t target = PitchTarget();
  // Moves a third of the way to the target per frame, so stress and a new sentence do not make the
  // pitch jump: from 132 towards 154 it goes 139, 144, 147.
  f0_ = static_cast<uint16_t>((2 * f0_ + target) / 3);
  frame->f0 = f0_;

  // Must come before StartSegment, which may reset the position to 0 for a new sentence.
  ++phrase_position_;
  if (++frame_ >= frames_[current_]) {
    frame_ = 0;
    ++current_;
    if (current_ < segment_count_) StartSegment();
  }
  return true;
}

}  // namespace speech
}  // namespace morvelin
