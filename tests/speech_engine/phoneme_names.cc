/*
 * Builds one string from phoneme codes, testing each code without its stress bit and using that
 * bit only to mark a phone.
 */
#include "tests/speech_engine/phoneme_names.h"

#include "speech/phonemes.h"

namespace morvelin {
namespace speech {

std::string Names(const uint8_t* codes, uint16_t count) {
  std::string out;
  for (uint16_t i = 0; i < count; ++i) {
    auto phoneme = static_cast<Phoneme>(codes[i] & ~kStressBit);
    if (!out.empty()) out += ' ';
    if (phoneme == kPauseWord) {
      out += '|';
    } else if (phoneme == kPauseShort) {
      out += ',';
    } else if (phoneme == kPauseLong) {
      out += '.';
    } else {
      out += PhoneName(phoneme);
      // The two letters just added give way to AX, whatever PhoneName calls this phoneme.
      if (phoneme == kAX) out = out.substr(0, out.size() - 2) + "AX";
      if (codes[i] & kStressBit) out += '1';
    }
  }
  return out;
}

}  // namespace speech
}  // namespace morvelin
