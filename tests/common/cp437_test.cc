/*
 * Checks the mapping between CP437 bytes and Unicode in both directions: Glyph turns bytes into
 * UTF-8 text, and UnicodeToCp437 turns code points back into the bytes they type. Showing and
 * typing differ at the edges, since bytes 00h and FFh both show as a blank, while the no-break
 * space types FFh.
 */
#include "platform/common/cp437.h"

#include <string>

#include "gtest/gtest.h"

namespace morvelin {
namespace {

std::string Glyph(uint8_t byte) {
  char utf8[3];
  // The returned count sets the string's length, as the buffer has no room for a terminator after
  // a three-byte glyph such as │.
  return std::string(utf8, AppendGlyphUtf8(byte, utf8));
}

TEST(Cp437Test, EveryGlyphTypesBackAsItsByte) {
  for (int byte = 1; byte < 0xFF; ++byte) {
    uint8_t typed = 0;
    ASSERT_TRUE(
        UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(byte)), &typed))
        << "byte " << byte;
    EXPECT_EQ(typed, byte);
  }
}

TEST(Cp437Test, NulAndFfShowAsBlanksAndNoBreakSpaceTypesFf) {
  EXPECT_EQ(Glyph(0x00), " ");
  EXPECT_EQ(Glyph(0xFF), " ");
  uint8_t typed = 0;
  ASSERT_TRUE(UnicodeToCp437(0x00A0, &typed));
  EXPECT_EQ(typed, 0xFF);
}

TEST(Cp437Test, ControlRangeShowsPictures) {
  const std::string expected = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
  std::string shown;
  for (int byte = 0; byte < 0x20; ++byte) shown += Glyph(byte);
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(Glyph(0x7F), "⌂");
}

TEST(Cp437Test, NoByteShowsAsAControlCharacter) {
  for (int byte = 0; byte < 256; ++byte) {
    // Taken as unsigned, since as a signed char a UTF-8 byte such as E2h would be negative and so
    // fall below 20h.
    for (unsigned char c : Glyph(static_cast<uint8_t>(byte))) {
      EXPECT_FALSE(c < 0x20 || c == 0x7F) << "byte " << byte;
    }
  }
}

TEST(Cp437Test, KnownCharacters) {
  struct Case {
    uint8_t byte;
    const char* glyph;
  };
  const Case cases[] = {
      {0x41, "A"}, {0x82, "é"}, {0xB3, "│"}, {0xC4, "─"}, {0xDA, "┌"},
      {0xDB, "█"}, {0xE1, "ß"}, {0x9E, "₧"}, {0xFE, "■"}, {0x15, "§"},
  };
  for (const Case& c : cases) EXPECT_EQ(Glyph(c.byte), c.glyph);
}

TEST(Cp437Test, CharactersWithoutACp437Form) {
  uint8_t typed = 0;
  EXPECT_FALSE(UnicodeToCp437(0x20AC, &typed));   // €
  EXPECT_FALSE(UnicodeToCp437(0x1F600, &typed));  // an emoji
  EXPECT_FALSE(UnicodeToCp437(0x0009, &typed));   // a control character
  EXPECT_FALSE(UnicodeToCp437(0x0080, &typed));
}

}  // namespace
}  // namespace morvelin
