/*
 * Checks how CP437 text becomes bytes in each output character set, and how bytes typed in a set
 * are read back. Encode returns the encoder's whole output, escape shifts included, so the tests
 * can compare it exactly or scan it for controls. The round trip chains SingleByteGlyphOf,
 * DecodeSingleByte and UnicodeToCp437 and must end at the byte it began with. The tests share no
 * state and can run in any order.
 */
#include "platform/common/charset.h"

#include <string>

#include "gtest/gtest.h"
#include "platform/common/cp437.h"

namespace morvelin {
namespace {

using namespace std::string_literals;

// Each call builds a new encoder, so no shift state carries over from one case to the next. The
// length is passed separately, which lets a zero byte count as a glyph.
std::string Encode(CharacterSet set, const std::string& cp437) {
  std::string out;
  GlyphEncoder(set).Append(reinterpret_cast<const uint8_t*>(cp437.data()),
                           static_cast<unsigned>(cp437.size()), &out);
  return out;
}

TEST(CharacterSetTest, NamesAsTheLocaleGivesThem) {
  struct Case {
    const char* codeset;
    CharacterSet set;
  };
  // Spelling varies in case and hyphens for the same set. A codeset that is not one of the
  // supported names, an empty one and a null pointer must all give kAscii.
  const Case cases[] = {
      {"UTF-8", CharacterSet::kUtf8},
      {"utf8", CharacterSet::kUtf8},
      {"ISO-8859-1", CharacterSet::kLatin1},
      {"ISO8859-1", CharacterSet::kLatin1},
      {"iso88591", CharacterSet::kLatin1},
      {"ISO-8859-15", CharacterSet::kLatin9},
      {"ANSI_X3.4-1968", CharacterSet::kAscii},
      {"KOI8-R", CharacterSet::kAscii},
      {"ISO-8859-2", CharacterSet::kAscii},
      {"", CharacterSet::kAscii},
      {nullptr, CharacterSet::kAscii},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CharacterSetNamed(c.codeset), c.set)
        << (c.codeset ? c.codeset : "null");
  }
}

TEST(GlyphEncoderTest, EachSetShowsWhatItHas) {
  // CP437: DA C4 BF box corners and line, B3 vertical, CD double line, 82 é,
  // AB ½, F8 °, E1 ß, 01 smiley, DB full block, 9C £.
  struct Case {
    const char* name;
    // A std::string, because the NUL case needs its zero byte: the s suffix on that literal keeps
    // both bytes, where a plain literal would stop at the first.
    std::string cp437;
    std::string utf8, latin1, latin9, ascii;
  };
  // ESC ( 0 shifts to line drawing and ESC ( B shifts back. Blanks, capitals, digits and * may go
  // out while shifted, so the AB row has one shift each way; z would turn into a drawing glyph
  // there, so it needs a shift back before it and a new shift after it. Every expected string ends
  // shifted back.
  const Case cases[] = {
      {"plain text", "Hello, 2.5!", "Hello, 2.5!", "Hello, 2.5!", "Hello, 2.5!",
       "Hello, 2.5!"},
      {"box top", "\xDA\xC4\xC4\xBF", "┌──┐", "\x1b(0lqqk\x1b(B",
       "\x1b(0lqqk\x1b(B", "\x1b(0lqqk\x1b(B"},
      {"capitals need no shift back", "\xB3 AB 2 *\xB3", "│ AB 2 *│",
       "\x1b(0x AB 2 *x\x1b(B", "\x1b(0x AB 2 *x\x1b(B",
       "\x1b(0x AB 2 *x\x1b(B"},
      {"a full stop does: it is an arrow to some", "\xB3.\xB3", "│.│",
       "\x1b(0x\x1b(B.\x1b(0x\x1b(B", "\x1b(0x\x1b(B.\x1b(0x\x1b(B",
       "\x1b(0x\x1b(B.\x1b(0x\x1b(B"},
      {"small letters do", "\xB3z\xB3", "│z│", "\x1b(0x\x1b(Bz\x1b(0x\x1b(B",
       "\x1b(0x\x1b(Bz\x1b(0x\x1b(B", "\x1b(0x\x1b(Bz\x1b(0x\x1b(B"},
      {"double lines drawn single", "\xC9\xCD\xBB", "╔═╗", "\x1b(0lqk\x1b(B",
       "\x1b(0lqk\x1b(B", "\x1b(0lqk\x1b(B"},
      {"accented letter", "caf\x82", "café", "caf\xE9", "caf\xE9", "caf?"},
      {"half: not in 8859-15", "\xAB", "½", "\xBD", "?", "?"},
      {"degree: the DEC set has one", "\xF8", "°", "\xB0", "\xB0",
       "\x1b(0f\x1b(B"},
      {"pound", "\x9C", "£", "\xA3", "\xA3", "\x1b(0}\x1b(B"},
      {"sharp s", "\xE1", "ß", "\xDF", "\xDF", "?"},
      {"smiley, block, house", "\x01\xDB\x7F", "☺█⌂", "???", "???", "???"},
      {"NUL and FF are blanks", "\x00\xFF"s, "  ", "  ", "  ", "  "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Encode(CharacterSet::kUtf8, c.cp437), c.utf8) << c.name;
    EXPECT_EQ(Encode(CharacterSet::kLatin1, c.cp437), c.latin1) << c.name;
    EXPECT_EQ(Encode(CharacterSet::kLatin9, c.cp437), c.latin9) << c.name;
    EXPECT_EQ(Encode(CharacterSet::kAscii, c.cp437), c.ascii) << c.name;
  }
}

TEST(GlyphEncoderTest, NoByteIsEverAControl) {
  // Every CP437 byte alone and all of them in one run: no C0 control but
  // the ESC of a shift, no C1 control, nothing above ASCII in kAscii.
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
  for (CharacterSet set : {CharacterSet::kUtf8, CharacterSet::kLatin1,
                           CharacterSet::kLatin9, CharacterSet::kAscii}) {
    // Value 256 stands for the run of all bytes, which also exercises the shifts between
    // neighbouring glyphs; a failure reported as byte 256 is in that run.
    for (int byte = 0; byte <= 256; ++byte) {
      const std::string glyphs =
          byte < 256 ? std::string(1, static_cast<char>(byte)) : all;
      std::string out = Encode(set, glyphs);
      // The two valid shifts are cut out first, three bytes each, so an ESC that remains fails the
      // control check below.
      for (const char* shift : {"\x1b(0", "\x1b(B"}) {
        for (size_t at = out.find(shift); at != std::string::npos;
             at = out.find(shift)) {
          out.erase(at, 3);
        }
      }
      // Unsigned, since with a signed char a byte such as E9 would be negative and pass for a
      // control below 0x20.
      for (unsigned char c : out) {
        EXPECT_FALSE(c < 0x20 || c == 0x7F) << int(set) << " byte " << byte;
        // UTF-8 is exempt because its continuation bytes fall in this range: the line ─ is E2 94
        // 80.
        if (set != CharacterSet::kUtf8) {
          EXPECT_FALSE(c >= 0x80 && c <= 0x9F) << int(set) << " byte " << byte;
        }
        if (set == CharacterSet::kAscii) {
          EXPECT_LT(c, 0x80) << "byte " << byte;
        }
      }
    }
  }
}

TEST(GlyphEncoderTest, EveryOwnCharacterTypesBackAsItsGlyph) {
  // A glyph a single-byte set shows as its own character types back as the
  // same CP437 byte when decoded in that set.
  for (CharacterSet set : {CharacterSet::kLatin1, CharacterSet::kLatin9}) {
    // 00 and FF are left out: both show as blanks, and a blank types back as 20.
    for (int byte = 1; byte < 0xFF; ++byte) {
      const SingleByteGlyph glyph =
          SingleByteGlyphOf(set, static_cast<uint8_t>(byte));
      // Line-drawing glyphs have no character of their own in the set, and ? is the substitute for
      // a missing glyph; the real question mark is skipped along with it.
      if (glyph.line_drawing || glyph.byte == '?') continue;
      uint32_t code_point = 0;
      ASSERT_TRUE(DecodeSingleByte(set, glyph.byte, &code_point)) << byte;
      uint8_t typed = 0;
      ASSERT_TRUE(UnicodeToCp437(code_point, &typed)) << byte;
      // This also means that no two of the bytes compared here may share a character, since it
      // could type back as only one of them.
      EXPECT_EQ(typed, byte);
    }
  }
}

TEST(DecodeSingleByteTest, TypedBytesAreTheSetsCharacters) {
  struct Case {
    CharacterSet set;
    uint8_t byte;
    bool is_character;
    uint32_t code_point;
  };
  // Latin-1 bytes equal their code points, while Latin-9 differs at places such as A4 and BD.
  const Case cases[] = {
      {CharacterSet::kLatin1, 0xE9, true, 0xE9},    // é
      {CharacterSet::kLatin1, 0xA4, true, 0xA4},    // ¤
      {CharacterSet::kLatin9, 0xA4, true, 0x20AC},  // €
      {CharacterSet::kLatin9, 0xBD, true, 0x0153},  // œ
      {CharacterSet::kLatin9, 0xE9, true, 0xE9},
      {CharacterSet::kLatin1, 0x9B, false, 0},  // CSI, a C1 control
      {CharacterSet::kLatin1, 0x80, false, 0},
      {CharacterSet::kLatin1, 0x41, true, 0x41},
      {CharacterSet::kAscii, 0xE9, false, 0},
      {CharacterSet::kAscii, 0x7E, true, 0x7E},
  };
  for (const Case& c : cases) {
    uint32_t code_point = 0;
    EXPECT_EQ(DecodeSingleByte(c.set, c.byte, &code_point), c.is_character)
        << int(c.set) << " " << int(c.byte);
    // The code point is compared only for a character; the 0 in the other rows is a filler.
    if (c.is_character) {
      EXPECT_EQ(code_point, c.code_point);
    }
  }
}

}  // namespace
}  // namespace morvelin
