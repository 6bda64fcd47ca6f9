#ifndef MORVELIN_SPEECH_ENGLISH_RULES_H_
#define MORVELIN_SPEECH_ENGLISH_RULES_H_

#include "speech/letter_to_sound.h"

namespace morvelin {
namespace speech {

// Letter-to-sound rules for English words.
const RuleSet& EnglishRules();

}  // namespace speech
}  // namespace morvelin

#endif  // MORVELIN_SPEECH_ENGLISH_RULES_H_
