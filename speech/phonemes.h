#ifndef MORVELIN_SPEECH_PHONEMES_H_
#define MORVELIN_SPEECH_PHONEMES_H_

#include <cstdint>

namespace morvelin {
namespace speech {

// The English phonemes the engine speaks, plus pauses. Values stay below
// 0x80: a phoneme string marks a stressed vowel with kStressBit.
enum Phoneme : uint8_t {
  kPauseWord,   // the gap between two words
  kPauseShort,  // a comma or similar
  kPauseLong,   // the end of a sentence
  kIY,
  kIH,
  kEY,
  kEH,
  kAE,
  kAA,
  kAO,
  kOW,
  kUH,
  kUW,
  kER,
  kAX,
  kAH,
  kAY,
  kAW,
  kOY,
  kP,
  kB,
  kT,
  kD,
  kK,
  kG,
  kF,
  kV,
  kTH,
  kDH,
  kS,
  kZ,
  kSH,
  kZH,
  kHH,
  kM,
  kN,
  kNG,
  kL,
  kR,
  kW,
  kY,
  kCH,
  kJH,
  kPhonemeCount
};

constexpr uint8_t kStressBit = 0x80;

// The rule tables spell each phoneme as one character (see phonemes.cc);
// returns false for a character that names none.
bool PhonemeFromCode(char code, Phoneme* phoneme);

// The phone name a recogniser's English dictionary uses ("AH" for kAX);
// empty for pauses.
const char* PhoneName(Phoneme phoneme);

bool IsVowel(Phoneme phoneme);
bool IsPause(Phoneme phoneme);

}  // namespace speech
}  // namespace morvelin

#endif  // MORVELIN_SPEECH_PHONEMES_H_
