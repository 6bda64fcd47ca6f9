/*
 * Gathers letters into words in one pass over the text and writes phoneme codes and pauses through
 * one bounded Output. A byte that is neither a letter nor an apostrophe between letters ends the
 * word, which goes through the English rules or, with no vowel letter, is spelt out. Each word
 * asks for the gap before itself, so spaces write nothing and a pause left by punctuation stands.
 * Stress then marks one vowel among the codes added since the word's start.
 */
#include "speech/text_to_phonemes.h"

#include "speech/english_rules.h"
#include "speech/letter_to_sound.h"

namespace morvelin {
namespace speech {
namespace {

// CP437 0x80 to 0xA5: the base letter of each accented letter.
constexpr char kAccented[] = "CUEAAAACEEEIIIAAEEEOOOUUYOU....FAIOUNN";

// Names of the letters when a word is spelt out, and of the digits.
constexpr const char* kLetterNames[26] = {
    "e",  "bi", "si", "di", "i",       "Ef",  "ji", "ejC", "Y",
    "je", "ke", "El", "Em", "En",      "o",   "pi", "kyu", "Ar",
    "Es", "ti", "yu", "vi", "dVb@lyu", "Eks", "wY", "zi"};
constexpr const char* kDigitNames[10] = {"ziro", "wVn",  "tu",    "Tri", "fOr",
                                         "fYv",  "sIks", "sEv@n", "et",  "nYn"};

class Output {
 public:
  Output(uint8_t* out, uint16_t capacity) : out_(out), capacity_(capacity) {}
  void Put(uint8_t code) {
    // Codes past the capacity are dropped, so a long text is cut short and Length() never exceeds
    // the buffer.
    if (length_ < capacity_) out_[length_++] = code;
  }
  // A word gap, unless the string is empty or already ends in a pause.
  void Gap(Phoneme pause) {
    if (length_ == 0) return;
    uint8_t& last = out_[length_ - 1];
    if (IsPause(static_cast<Phoneme>(last))) {
      // The enum orders the pauses by length: a comma and then a full stop leave one kPauseLong,
      // and the next word's gap does not shorten it.
      if (pause > last) last = pause;
    } else {
      Put(pause);
    }
  }
  uint16_t Length() const { return length_; }
  uint8_t* At(uint16_t index) { return &out_[index]; }

 private:
  uint8_t* out_;
  uint16_t capacity_;
  uint16_t length_ = 0;
};

// Marks the main vowel of the word written since start: the first full
// vowel, else the first vowel.
void Stress(Output& output, uint16_t start) {
  // Length() stands for no vowel found yet. With kAX kB kAW kT the loop first takes kAX, then
  // moves to kAW and stops.
  uint16_t chosen = output.Length();
  for (uint16_t i = start; i < output.Length(); ++i) {
    Phoneme p = static_cast<Phoneme>(*output.At(i));
    if (!IsVowel(p)) continue;
    if (chosen == output.Length()) chosen = i;
    if (p != kAX) {
      chosen = i;
      break;
    }
  }
  if (chosen < output.Length()) *output.At(chosen) |= kStressBit;
}

void PutCodes(Output& output, const char* codes) {
  output.Gap(kPauseWord);
  uint16_t start = output.Length();
  for (; *codes != '\0'; ++codes) {
    Phoneme phoneme;
    if (PhonemeFromCode(*codes, &phoneme)) output.Put(phoneme);
  }
  Stress(output, start);
}

void PutWord(Output& output, const char* letters, uint8_t count) {
  bool has_vowel = false;
  for (uint8_t i = 0; i < count; ++i) {
    char c = letters[i];
    if (c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U' || c == 'Y') {
      has_vowel = true;
    }
  }
  if (!has_vowel) {
    for (uint8_t i = 0; i < count; ++i) {
      // Each letter becomes a word with its own gap and stress: TV is written as "ti" and "vi".
      PutCodes(output, kLetterNames[letters[i] - 'A']);
    }
    return;
  }
  output.Gap(kPauseWord);
  uint16_t start = output.Length();
  // A Phoneme is one byte, so the sizeof passed below is also the element count; a wider type
  // would overstate the room.
  Phoneme phonemes[255];
  uint16_t n =
      WordToPhonemes(EnglishRules(), letters, count, phonemes, sizeof phonemes);
  for (uint16_t i = 0; i < n; ++i) output.Put(phonemes[i]);
  Stress(output, start);
}

}  // namespace

char LetterOf(uint8_t byte) {
  if (byte >= 'a' && byte <= 'z') return static_cast<char>(byte - 'a' + 'A');
  if (byte >= 'A' && byte <= 'Z') return static_cast<char>(byte);
  if (byte >= 0x80 && byte <= 0xA5) {
    char c = kAccented[byte - 0x80];
    return c == '.' ? 0 : c;
  }
  if (byte == 0xE1) return 'S';
  return 0;
}

uint16_t TextToPhonemes(const uint8_t* text, uint16_t length, uint8_t* out,
                        uint16_t capacity) {
  Output output(out, capacity);
  char word[255];
  uint8_t count = 0;
  for (uint16_t i = 0; i <= length; ++i) {
    // The space supplied at i == length ends a word that runs up to the end of the text.
    uint8_t byte = i < length ? text[i] : ' ';
    char letter = LetterOf(byte);
    if (letter != 0) {
      if (count < sizeof word) word[count++] = letter;
      continue;
    }
    // An apostrophe between letters keeps the word whole and is not spoken.
    if (byte == '\'' && count > 0 && i + 1 < length &&
        LetterOf(text[i + 1]) != 0) {
      continue;
    }
    // The word goes out before the pause or digit that ended it, which keeps the order of the
    // text.
    if (count > 0) {
      PutWord(output, word, count);
      count = 0;
    }
    if (byte >= '0' && byte <= '9') {
      PutCodes(output, kDigitNames[byte - '0']);
    } else if (byte == '.' || byte == '!' || byte == '?') {
      output.Gap(kPauseLong);
    } else if (byte == ',' || byte == ';' || byte == ':' || byte == '(' ||
               byte == ')') {
      output.Gap(kPauseShort);
    }
  }
  return output.Length();
}

}  // namespace speech
}  // namespace morvelin
