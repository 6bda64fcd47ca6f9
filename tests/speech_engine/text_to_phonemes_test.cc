#include "speech/text_to_phonemes.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/speech_engine/phoneme_names.h"

namespace morvelin {
namespace speech {
namespace {

std::string Speak(const std::string& text, uint16_t capacity = 512) {
  uint8_t out[512];
  uint16_t n =
      TextToPhonemes(reinterpret_cast<const uint8_t*>(text.data()),
                     static_cast<uint16_t>(text.size()), out, capacity);
  return Names(out, n);
}

TEST(TextToPhonemes, Texts) {
  struct Case {
    std::string text;
    const char* phonemes;
  } cases[] = {
      {"", ""},
      {"   ", ""},
      {"EREHT OLLEH", "EH1 R EH T | AA1 L EH"},
      {"ereht olleh", "EH1 R EH T | AA1 L EH"},  // lower case alike
      {"  HELLO  ", "HH EH1 L OW"},
      // Stress goes to the first full vowel, past a schwa.
      {"AGAIN", "AX G EH1 N"},
      // Digits one by one, as words.
      {"42", "F AO1 R | T UW1"},
      {"A1", "AX1 | W AH1 N"},
      // Punctuation: clause and sentence pauses, the larger one wins.
      {"NO, YES. GO", "N OW1 , Y EH1 S . G OW1"},
      {"NO,. YES", "N OW1 . Y EH1 S"},
      {"WHY?", "W AY1 ."},
      // A word without a vowel letter is spelt out.
      {"TV", "T IY1 | V IY1"},
      {"TSRQ", "T IY1 | EH1 S | AA1 R | K Y UW1"},
      // An apostrophe inside a word is silent; other symbols are gaps.
      {"DON'T", "D AA1 N T"},
      {"A-B", "AX1 | B IY1"},
      // CP437 accented letters read as their base letters.
      {"CAF\x82", "K EY1 F"},
      {"\x9A\x42\x45R", "Y UW1 B ER"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Speak(c.text), c.phonemes) << '"' << c.text << '"';
  }
}

TEST(TextToPhonemes, LetterOf) {
  EXPECT_EQ(LetterOf('a'), 'A');
  EXPECT_EQ(LetterOf('Z'), 'Z');
  EXPECT_EQ(LetterOf(0x87), 'C');  // c cedilla
  EXPECT_EQ(LetterOf(0xA4), 'N');  // n tilde
  EXPECT_EQ(LetterOf(0x9C), 0);    // pound sign
  EXPECT_EQ(LetterOf('7'), 0);
  EXPECT_EQ(LetterOf(0xFF), 0);
}

// The longest text the program writes, all consonants spelt out, must stop
// at the capacity without overrunning it.
TEST(TextToPhonemes, StopsAtCapacity) {
  std::string text(255, 'W');
  uint8_t out[40];
  for (uint8_t& b : out) b = 0xEE;
  uint16_t n = TextToPhonemes(reinterpret_cast<const uint8_t*>(text.data()),
                              255, out, 32);
  EXPECT_EQ(n, 32);
  for (int i = 32; i < 40; ++i) EXPECT_EQ(out[i], 0xEE) << i;
}

}  // namespace
}  // namespace speech
}  // namespace morvelin
