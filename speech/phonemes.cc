#include "speech/phonemes.h"

namespace morvelin {
namespace speech {
namespace {

// One character per phoneme, in the order of the Phoneme values from kIY on.
// Vowels: i bEEt, I bIt, e gAte, E gEt, a fAt, A fAther, O lAWn, o lOne,
// U fUll, u fOOl, R bIRd, @ About, V bUt, Y hIde, W hOW, Q tOY.
// Consonants as written, and T THin, D THen, S SHip, Z meaSure, h How,
// N siNG, y Yes, C CHin, j Jar.
constexpr char kCodes[] = "iIeEaAOoUuR@VYWQpbtdkgfvTDszSZhmnNlrwyCj";

constexpr const char* kPhoneNames[kPhonemeCount] = {
    "",   "",   "",   "IY", "IH", "EY", "EH", "AE", "AA", "AO", "OW",
    "UH", "UW", "ER", "AH", "AH", "AY", "AW", "OY", "P",  "B",  "T",
    "D",  "K",  "G",  "F",  "V",  "TH", "DH", "S",  "Z",  "SH", "ZH",
    "HH", "M",  "N",  "NG", "L",  "R",  "W",  "Y",  "CH", "JH"};

static_assert(sizeof(kCodes) - 1 == kPhonemeCount - kIY,
              "one code per phoneme");

}  // namespace

bool PhonemeFromCode(char code, Phoneme* phoneme) {
  for (uint8_t i = 0; kCodes[i] != '\0'; ++i) {
    if (kCodes[i] == code) {
      *phoneme = static_cast<Phoneme>(kIY + i);
      return true;
    }
  }
  return false;
}

const char* PhoneName(Phoneme phoneme) {
  return phoneme < kPhonemeCount ? kPhoneNames[phoneme] : "";
}

bool IsVowel(Phoneme phoneme) { return phoneme >= kIY && phoneme <= kOY; }

bool IsPause(Phoneme phoneme) { return phoneme <= kPauseLong; }

}  // namespace speech
}  // namespace morvelin
