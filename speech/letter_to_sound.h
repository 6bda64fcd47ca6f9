#ifndef MORVELIN_SPEECH_LETTER_TO_SOUND_H_
#define MORVELIN_SPEECH_LETTER_TO_SOUND_H_

#include <cstdint>

#include "speech/phonemes.h"

namespace morvelin {
namespace speech {

// A rule reads "left[match]right=phonemes": the letters of match, found
// where the text before them fits left and the text after them fits right,
// sound as the phonemes (one code character each, see phonemes.cc). In the
// contexts a letter stands for itself, a blank for the edge of the word, and
//   #  one or more vowels (A E I O U Y)   :  zero or more consonants
//   ^  one consonant                      .  one voiced consonant
//   +  one of E I Y                       &  a sibilant: S C G Z X J CH SH
//   @  T S R D L Z N J TH CH SH
//   %  a suffix that ends the word: ER E ES ED ING ELY, each also with an S
// The rules of a letter are tried in order and the first that fits wins.
struct RuleSet {
  // Indexed by letter, 'A' to 'Z'; each list ends with nullptr.
  const char* const* const* by_letter;
};

// Whether rule fits the word at position; on success *match_length is the
// number of letters it consumes. The word is letters[0..count), upper case.
bool RuleFits(const char* rule, const char* letters, uint8_t count,
              uint8_t position, uint8_t* match_length);

// Writes the phonemes of one upper-case word, without stress, to out and
// returns how many it wrote (at most capacity).
uint16_t WordToPhonemes(const RuleSet& rules, const char* letters,
                        uint8_t count, Phoneme* out, uint16_t capacity);

}  // namespace speech
}  // namespace morvelin

#endif  // MORVELIN_SPEECH_LETTER_TO_SOUND_H_
