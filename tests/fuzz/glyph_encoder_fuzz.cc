// The glyph encoder for the terminal's character set, on arbitrary runs of
// CP437 glyphs in every set. Whatever the glyphs, the output holds no C1
// byte (0x80-0x9F) and no control byte but the two designations of the
// line-drawing set, and nothing of 0x80 or above in the C locale's ASCII;
// each glyph is one character, written as the set's own character where the
// set has it (by an independent table of the sets), else through the
// line-drawing set or as "?"; the terminal is left in ASCII. A byte typed in
// a single-byte set that the program keeps shows again as that byte.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/common/charset.h"
#include "platform/common/cp437.h"
#include "tests/fuzz/charset_reference.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/invariant.h"
#include "tests/fuzz/utf8_reference.h"

namespace morvelin::fuzzing {
namespace {

constexpr uint8_t kEsc = 0x1B;

// The set's own byte for a character, if it has one.
bool ByteInSet(CharacterSet set, uint32_t code_point, uint8_t* byte) {
  if (code_point >= 0x20 && code_point <= 0x7E) {
    *byte = static_cast<uint8_t>(code_point);
    return true;
  }
  if (set != CharacterSet::kLatin1 && set != CharacterSet::kLatin9) {
    return false;
  }
  for (unsigned candidate = 0xA0; candidate <= 0xFF; ++candidate) {
    const uint32_t shown =
        set == CharacterSet::kLatin1
            ? candidate
            : Latin9Character(static_cast<uint8_t>(candidate));
    if (shown == code_point) {
      *byte = static_cast<uint8_t>(candidate);
      return true;
    }
  }
  return false;
}

std::string Hex(uint8_t byte) {
  static const char kDigits[] = "0123456789ABCDEF";
  return std::string{kDigits[byte >> 4], kDigits[byte & 15]};
}

void CheckUtf8(const std::string& glyphs, const std::string& out) {
  std::string expected;
  for (const char glyph : glyphs) {
    expected += EncodeUtf8(Cp437ToUnicode(static_cast<uint8_t>(glyph)));
  }
  Require(out == expected, "UTF-8 writes every glyph as its character");
}

void CheckSingleByte(CharacterSet set, const std::string& glyphs,
                     const std::string& out) {
  bool line_drawing = false;
  size_t glyph = 0;
  for (size_t at = 0; at < out.size(); ++at) {
    const uint8_t byte = static_cast<uint8_t>(out[at]);
    if (byte == kEsc) {
      Require(at + 2 < out.size() && out[at + 1] == '(' &&
                  (out[at + 2] == '0' || out[at + 2] == 'B'),
              "the only sequences are the designations ESC ( 0 and ESC ( B");
      line_drawing = out[at + 2] == '0';
      at += 2;
      continue;
    }
    if (byte >= 0x80 && byte <= 0x9F) {
      InvariantBroken("the C1 byte " + Hex(byte) + " written");
    }
    if (byte < 0x20 || byte == 0x7F) {
      InvariantBroken("the control byte " + Hex(byte) + " written");
    }
    if (set == CharacterSet::kAscii && byte >= 0x80) {
      InvariantBroken("the byte " + Hex(byte) + " written in ASCII");
    }
    Require(glyph < glyphs.size(), "one character for each glyph, no more");
    const uint8_t cp437 = static_cast<uint8_t>(glyphs[glyph++]);
    const uint32_t character = Cp437ToUnicode(cp437);
    uint8_t own = 0;
    const bool in_set = ByteInSet(set, character, &own);
    // The line-drawing set differs from ASCII only from 0x5F on.
    const bool drawn_as_line = line_drawing && byte >= 0x5F;
    if (drawn_as_line) {
      if (in_set) {
        InvariantBroken("the glyph " + Hex(cp437) +
                        " drawn as a line though the set has it");
      }
    } else if (in_set) {
      if (byte != own) {
        InvariantBroken("the glyph " + Hex(cp437) + " written as " + Hex(byte) +
                        " instead of " + Hex(own));
      }
    } else if (byte != '?') {
      InvariantBroken("the glyph " + Hex(cp437) + ", which the set lacks, as " +
                      Hex(byte));
    }
    const SingleByteGlyph alone = SingleByteGlyphOf(set, cp437);
    if (alone.byte != byte || (alone.line_drawing && !line_drawing) ||
        (drawn_as_line && !alone.line_drawing)) {
      InvariantBroken("the glyph " + Hex(cp437) +
                      " is written otherwise alone than in a run");
    }
  }
  Require(glyph == glyphs.size(), "one character for each glyph, no fewer");
  Require(!line_drawing, "the terminal is left in ASCII");
}

// Typed bytes of the single-byte sets: no C1 control, nothing above ASCII
// in ASCII, and a character the program keeps shows as the byte typed.
void CheckTypedBytes() {
  static bool checked = false;
  if (checked) return;
  checked = true;
  const CharacterSet sets[] = {CharacterSet::kLatin1, CharacterSet::kLatin9,
                               CharacterSet::kAscii};
  for (const CharacterSet set : sets) {
    for (unsigned value = 0x80; value <= 0xFF; ++value) {
      const uint8_t byte = static_cast<uint8_t>(value);
      uint32_t character = 0;
      const bool known = DecodeSingleByte(set, byte, &character);
      if (set == CharacterSet::kAscii || byte <= 0x9F) {
        Require(!known, "no character for a C1 byte, nor above ASCII in ASCII");
        continue;
      }
      const uint32_t expected =
          set == CharacterSet::kLatin1 ? byte : Latin9Character(byte);
      Require(known && character == expected,
              "a typed byte is the set's character");
      uint8_t cp437 = 0;
      if (!UnicodeToCp437(character, &cp437)) continue;
      // The screen shows the no-break space's glyph as a plain blank.
      if (Cp437ToUnicode(cp437) != character) continue;
      const SingleByteGlyph shown = SingleByteGlyphOf(set, cp437);
      if (shown.byte != byte || shown.line_drawing) {
        InvariantBroken("the typed byte " + Hex(byte) + " shows as " +
                        Hex(shown.byte));
      }
    }
  }
}

}  // namespace
}  // namespace morvelin::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace morvelin;
  using namespace morvelin::fuzzing;
  CheckTypedBytes();
  FuzzInput in(data, size);
  const CharacterSet sets[] = {CharacterSet::kUtf8, CharacterSet::kLatin1,
                               CharacterSet::kLatin9, CharacterSet::kAscii};
  const CharacterSet set = sets[in.Below(4)];
  const std::string glyphs = in.Bytes(size);
  std::string out;
  GlyphEncoder(set).Append(reinterpret_cast<const uint8_t*>(glyphs.data()),
                           static_cast<unsigned>(glyphs.size()), &out);
  if (set == CharacterSet::kUtf8) {
    CheckUtf8(glyphs, out);
  } else {
    CheckSingleByte(set, glyphs, out);
  }
  return 0;
}
