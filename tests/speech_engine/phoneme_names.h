#ifndef MORVELIN_TESTS_SPEECH_ENGINE_PHONEME_NAMES_H_
#define MORVELIN_TESTS_SPEECH_ENGINE_PHONEME_NAMES_H_

#include <cstdint>
#include <string>

namespace morvelin {
namespace speech {

// Phoneme codes as readable text: phone names separated by blanks, a
// stressed vowel with a trailing 1, pauses as "|" (word), "," and ".".
std::string Names(const uint8_t* codes, uint16_t count);

}  // namespace speech
}  // namespace morvelin

#endif  // MORVELIN_TESTS_SPEECH_ENGINE_PHONEME_NAMES_H_
