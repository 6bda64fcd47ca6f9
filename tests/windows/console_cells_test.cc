/*
 * Checks how CellOf turns a screen byte and a colour attribute into a Windows console cell. Sample
 * bytes are compared with their Unicode pictures, all 256 are swept for control characters, and
 * the colour bits are compared with the console's own constants.
 */
#include "platform/windows/console_cells.h"

#include "gtest/gtest.h"

namespace morvelin {
namespace {

TEST(ConsoleCellsTest, GlyphsAreTheScreensPicturesNeverControls) {
  struct Case {
    uint8_t glyph;
    WCHAR shown;
  };
  const Case cases[] = {
      {0x00, L' '},   {0x01, 0x263A}, {0x07, 0x2022}, {0x0A, 0x25D9},
      {0x0D, 0x266A}, {0x1B, 0x2190}, {0x1F, 0x25BC}, {0x20, L' '},
      {'A', L'A'},    {0x7E, L'~'},   {0x7F, 0x2302}, {0x82, 0x00E9},
      {0xB3, 0x2502}, {0xC4, 0x2500}, {0xDA, 0x250C}, {0xBF, 0x2510},
      {0xC0, 0x2514}, {0xD9, 0x2518}, {0xE1, 0x00DF}, {0xFE, 0x25A0},
      {0xFF, L' '},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CellOf(c.glyph, 0x17).Char.UnicodeChar, c.shown)
        << "glyph " << static_cast<int>(c.glyph);
  }
  for (unsigned glyph = 0; glyph < 256; ++glyph) {
    const WCHAR shown =
        CellOf(static_cast<uint8_t>(glyph), 0x07).Char.UnicodeChar;
    // Units below 0x20, 0x7F and 0x80 to 0x9F are control codes, so bytes in those ranges must be
    // mapped to something printable.
    EXPECT_TRUE(shown >= 0x20 && shown != 0x7F &&
                (shown < 0x80 || shown > 0x9F))
        << "glyph " << glyph << " shows as control " << shown;
  }
}

TEST(ConsoleCellsTest, AttributesKeepThePcColourBits) {
  struct Case {
    uint8_t foreground;
    uint8_t background;
    WORD console;
  };
  // The foreground takes the low four bits and the background the next ones: 15 on 7 gives 0x7F,
  // and 14 is 8 + 4 + 2, intensity with red and green.
  const Case cases[] = {
      {7, 1,
       FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE | BACKGROUND_BLUE},
      {7, 0, FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE},
      {0, 0, 0},
      {15, 7, 0x7F},
      {1, 4, FOREGROUND_BLUE | BACKGROUND_RED},
      {14, 2,
       FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_INTENSITY |
           BACKGROUND_GREEN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CellOf('x', MakeAttribute(c.foreground, c.background)).Attributes,
              c.console)
        << static_cast<int>(c.foreground) << " on "
        << static_cast<int>(c.background);
  }
}

}  // namespace
}  // namespace morvelin
