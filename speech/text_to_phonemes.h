#ifndef MORVELIN_SPEECH_TEXT_TO_PHONEMES_H_
#define MORVELIN_SPEECH_TEXT_TO_PHONEMES_H_

#include <cstdint>

#include "speech/phonemes.h"

namespace morvelin {
namespace speech {

// Turns CP437 text into phonemes: words by the English rules, a word with no
// vowel letter spelt out letter by letter, digits one by one as words,
// sentence and clause punctuation as pauses. Each word's main vowel carries
// kStressBit. Writes at most capacity codes and returns how many.
uint16_t TextToPhonemes(const uint8_t* text, uint16_t length, uint8_t* out,
                        uint16_t capacity);

// The upper-case letter a CP437 byte reads as, or 0 for none (accented
// letters read as their base letter).
char LetterOf(uint8_t byte);

}  // namespace speech
}  // namespace morvelin

#endif  // MORVELIN_SPEECH_TEXT_TO_PHONEMES_H_
