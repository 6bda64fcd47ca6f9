/*
 * Reads a word's spelling from left to right and turns it into phonemes by matching rule strings
 * in place. WordToPhonemes tries a letter's rules through RuleFits, which checks the bracketed
 * letters first and then the text on either side with LeftFits and RightFits. Contexts look at the
 * original letters, including those already consumed, so earlier matches do not affect later ones
 * except by moving the position.
 */
#include "speech/letter_to_sound.h"

namespace morvelin {
namespace speech {
namespace {

// A view of one word that reads blanks beyond both ends.
class Word {
 public:
  Word(const char* letters, uint8_t count) : letters_(letters), count_(count) {}
  char At(int index) const {
    // The blank is neither vowel nor consonant, so loops that skip runs of letters stop at the
    // word's ends.
    return index >= 0 && index < count_ ? letters_[index] : ' ';
  }

 private:
  const char* letters_;
  uint8_t count_;
};

bool IsLetter(char c) { return c >= 'A' && c <= 'Z'; }
bool IsVowelLetter(char c) {
  return c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U' || c == 'Y';
}
bool IsConsonantLetter(char c) { return IsLetter(c) && !IsVowelLetter(c); }
bool IsVoicedConsonant(char c) {
  for (const char* p = "BDVGJLMNRWZ"; *p != '\0'; ++p) {
    if (*p == c) return true;
  }
  return false;
}
bool IsFrontVowel(char c) { return c == 'E' || c == 'I' || c == 'Y'; }
bool IsOneOf(char c, const char* set) {
  for (; *set != '\0'; ++set) {
    if (*set == c) return true;
  }
  return false;
}

// Matches a left context, read from its end backwards, ending just before
// position.
bool LeftFits(const char* context, int length, const Word& word, int position) {
  // Patterns are matched without backtracking. For #:.E before the final D of CALLED, E matches,
  // the dot takes one L, the colon takes the other and # takes the A.
  int at = position - 1;
  for (int i = length - 1; i >= 0; --i) {
    char c = context[i];
    switch (c) {
      case ' ':
        // A digit or an apostrophe inside the word also counts as an edge, since the test is for a
        // letter.
        if (IsLetter(word.At(at))) return false;
        --at;
        break;
      case '#':
        if (!IsVowelLetter(word.At(at))) return false;
        while (IsVowelLetter(word.At(at))) --at;
        break;
      case ':':
        while (IsConsonantLetter(word.At(at))) --at;
        break;
      case '^':
        if (!IsConsonantLetter(word.At(at))) return false;
        --at;
        break;
      case '.':
        if (!IsVoicedConsonant(word.At(at))) return false;
        --at;
        break;
      case '+':
        if (!IsFrontVowel(word.At(at))) return false;
        --at;
        break;
      case '&':
      case '@':
        // Reading backwards meets the H first, then the letter that makes it a pair. An H without
        // such a partner fails, as neither set of single letters contains it.
        if (word.At(at) == 'H' &&
            IsOneOf(word.At(at - 1), c == '&' ? "CS" : "TCS")) {
          at -= 2;
        } else if (IsOneOf(word.At(at), c == '&' ? "SCGZXJ" : "TSRDLZNJ")) {
          --at;
        } else {
          return false;
        }
        break;
      default:
        if (word.At(at) != c) return false;
        --at;
        break;
    }
  }
  return true;
}

// The suffixes of '%', each ending the word or followed by a plural S.
bool SuffixFits(const Word& word, int at) {
  static const char* const kSuffixes[] = {"ING", "ELY", "ER", "ES", "ED", "E"};
  for (const char* suffix : kSuffixes) {
    int i = 0;
    while (suffix[i] != '\0' && word.At(at + i) == suffix[i]) ++i;
    // A partial match moves on to the next suffix. INGS passes as ING plus S, while INGOT fails
    // because a letter follows.
    if (suffix[i] != '\0') continue;
    if (word.At(at + i) == 'S') ++i;
    if (!IsLetter(word.At(at + i))) return true;
  }
  return false;
}

bool RightFits(const char* context, const Word& word, int at) {
  for (; *context != '\0'; ++context) {
    char c = *context;
    switch (c) {
      case ' ':
        if (IsLetter(word.At(at))) return false;
        ++at;
        break;
      case '#':
        if (!IsVowelLetter(word.At(at))) return false;
        while (IsVowelLetter(word.At(at))) ++at;
        break;
      case ':':
        while (IsConsonantLetter(word.At(at))) ++at;
        break;
      case '^':
        if (!IsConsonantLetter(word.At(at))) return false;
        ++at;
        break;
      case '.':
        if (!IsVoicedConsonant(word.At(at))) return false;
        ++at;
        break;
      case '+':
        if (!IsFrontVowel(word.At(at))) return false;
        ++at;
        break;
      case '%':
        // Returns at once, so a '%' has to be the last symbol of a right context; anything after
        // it would be ignored.
        return SuffixFits(word, at);
      case '&':
      case '@':
        // The pair is tried before the single letter; otherwise the C of CH would match alone and
        // leave the H for the next symbol.
        if (IsOneOf(word.At(at), c == '&' ? "CS" : "TCS") &&
            word.At(at + 1) == 'H') {
          at += 2;
        } else if (IsOneOf(word.At(at), c == '&' ? "SCGZXJ" : "TSRDLZNJ")) {
          ++at;
        } else {
          return false;
        }
        break;
      default:
        if (word.At(at) != c) return false;
        ++at;
        break;
    }
  }
  return true;
}

// Returns the terminator when c is absent, so a second search can start from the result of the
// first.
const char* Find(const char* text, char c) {
  while (*text != '\0' && *text != c) ++text;
  return text;
}

}  // namespace

bool RuleFits(const char* rule, const char* letters, uint8_t count,
              uint8_t position, uint8_t* match_length) {
  Word word(letters, count);
  const char* open = Find(rule, '[');
  const char* close = Find(open, ']');
  if (*open == '\0' || *close == '\0') return false;
  int length = 0;
  for (const char* m = open + 1; m < close; ++m, ++length) {
    // Past the word's end this compares with a blank, so a match longer than the remaining letters
    // fails.
    if (word.At(position + length) != *m) return false;
  }
  // The left context is passed with a length because it ends at the bracket, not at a terminator.
  if (!LeftFits(rule, static_cast<int>(open - rule), word, position)) {
    return false;
  }
  // The right context runs up to '='; copy it out to end it there.
  char right[16];
  int r = 0;
  for (const char* p = close + 1; *p != '\0' && *p != '=' && r < 15; ++p) {
    right[r++] = *p;
  }
  right[r] = '\0';
  if (!RightFits(right, word, position + length)) return false;
  *match_length = static_cast<uint8_t>(length);
  return true;
}

uint16_t WordToPhonemes(const RuleSet& rules, const char* letters,
                        uint8_t count, Phoneme* out, uint16_t capacity) {
  uint16_t written = 0;
  uint8_t position = 0;
  while (position < count) {
    char letter = letters[position];
    // A character that is not a letter, or a letter no rule fits, is passed over in silence.
    uint8_t consumed = 1;
    if (IsLetter(letter)) {
      for (const char* const* rule = rules.by_letter[letter - 'A'];
           *rule != nullptr; ++rule) {
        uint8_t length = 0;
        // An empty match is refused, since it would leave the position unchanged and the loop
        // would not end.
        if (RuleFits(*rule, letters, count, position, &length) && length > 0) {
          consumed = length;
          // Nothing after '=' means silent letters. THUMB gives T for TH, V for U, m for M and
          // nothing for B: three phonemes from five letters.
          for (const char* p = Find(*rule, '=') + 1; *p != '\0'; ++p) {
            Phoneme phoneme;
            // Once out is full, further phonemes are dropped and the walk goes on to the end of
            // the word.
            if (written < capacity && PhonemeFromCode(*p, &phoneme)) {
              out[written++] = phoneme;
            }
          }
          break;
        }
      }
    }
    position = static_cast<uint8_t>(position + consumed);
  }
  return written;
}

}  // namespace speech
}  // namespace morvelin
