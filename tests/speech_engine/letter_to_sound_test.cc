#include "speech/letter_to_sound.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "speech/english_rules.h"
#include "speech/phonemes.h"
#include "tests/speech_engine/phoneme_names.h"

namespace morvelin {
namespace speech {
namespace {

std::string Translate(const char* word) {
  Phoneme out[64];
  uint16_t n = WordToPhonemes(EnglishRules(), word,
                              static_cast<uint8_t>(std::strlen(word)), out, 64);
  return Names(reinterpret_cast<const uint8_t*>(out), n);
}

TEST(LetterToSound, CommonWords) {
  struct Case {
    const char* word;
    const char* phonemes;
  } cases[] = {
      {"HELLO", "HH EH L OW"},
      {"WORLD", "W ER L D"},
      {"MAKE", "M EY K"},
      {"TIME", "T AY M"},
      {"THE", "DH AX"},
      {"CITY", "S IH T IY"},
      {"NATION", "N EY SH AX N"},
      {"STREET", "S T R IY T"},
      {"PHONE", "F OW N"},
      {"LOVED", "L AH V D"},
      {"WANTED", "W AE N T IH D"},
      {"WISHES", "W IH SH IH Z"},
      {"KNIGHT", "N AY T"},
      {"BOOK", "B UH K"},
      {"CHURCH", "CH ER CH"},
      {"JUDGE", "JH AH JH"},
      {"THIN", "TH IH N"},
      {"SING", "S IH NG"},
      {"QUIT", "K W IH T"},
      {"DOGS", "D AA G Z"},
      {"CATS", "K AE T S"},
      {"MY", "M AY"},
      {"HAPPY", "HH AE P IY"},
      {"RAIN", "R EY N"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Translate(c.word), c.phonemes) << c.word;
  }
}

// Reversed words are what the program mostly says: every one must come out
// as a pronounceable string without a letter lost.
TEST(LetterToSound, ReversedWords) {
  struct Case {
    const char* word;
    const char* phonemes;
  } cases[] = {
      {"OLLEH", "AA L EH"},         {"DLROW", "D L R OW"},
      {"TIUQ", "T IH AH K"},        {"EREHT", "EH R EH T"},
      {"NEHCTIK", "N EH K T IH K"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Translate(c.word), c.phonemes) << c.word;
  }
}

TEST(LetterToSound, ContextClasses) {
  struct Case {
    const char* rule;
    const char* word;
    uint8_t position;
    bool fits;
  } cases[] = {
      {"#:[E] =", "MAKE", 3, true},   // vowel, consonant, end
      {"#:[E] =", "ME", 1, false},    // no vowel before
      {" :[E] =i", "ME", 1, true},    // zero or more consonants from the edge
      {"[A]^%=e", "MAKER", 1, true},  // suffix ER
      {"[A]^%=e", "MAKERS", 1, true},
      {"[A]^%=e", "MAKET", 1, false},
      {"[C]+=s", "CYCLE", 0, true},  // front vowel
      {"[C]+=s", "CAT", 0, false},
      {".[S] =z", "DOGS", 3, true},  // voiced consonant
      {".[S] =z", "CATS", 3, false},
      {"&E[S] =z", "WISHES", 5, true},  // sibilant SH
      {"@[U]=u", "TRUE", 2, true},
      {"@[U]=u", "THUG", 2, true},  // TH counts as one
      {"@[U]=u", "MULE", 1, false},
      {"^[AS]#=es", "BASIS", 1, true},  // one consonant
      {"^[AS]#=es", "AS", 0, false},
  };
  for (const Case& c : cases) {
    uint8_t length = 0;
    EXPECT_EQ(
        RuleFits(c.rule, c.word, static_cast<uint8_t>(std::strlen(c.word)),
                 c.position, &length),
        c.fits)
        << c.rule << " at " << int(c.position) << " of " << c.word;
  }
}

// Every rule must be well formed and name only known phonemes; every letter
// must end with a rule that fits anywhere, so no letter is ever dropped
// unless a rule says so.
TEST(LetterToSound, TableIsWellFormed) {
  const RuleSet& rules = EnglishRules();
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const char* last = nullptr;
    for (const char* const* rule = rules.by_letter[letter - 'A'];
         *rule != nullptr; ++rule) {
      last = *rule;
      const char* open = std::strchr(*rule, '[');
      const char* close = std::strchr(*rule, ']');
      const char* equals = std::strchr(*rule, '=');
      ASSERT_TRUE(open && close && equals && open < close && close < equals)
          << *rule;
      EXPECT_EQ(open[1], letter) << *rule;
      for (const char* p = equals + 1; *p != '\0'; ++p) {
        Phoneme phoneme;
        EXPECT_TRUE(PhonemeFromCode(*p, &phoneme)) << *rule;
      }
    }
    ASSERT_NE(last, nullptr) << letter;
    std::string general = std::string("[") + letter + "]=";
    EXPECT_EQ(std::string(last).substr(0, 4), general) << letter;
  }
}

}  // namespace
}  // namespace speech
}  // namespace morvelin
