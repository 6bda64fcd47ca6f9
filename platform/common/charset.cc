#include "platform/common/charset.h"

#include "platform/common/cp437.h"

namespace morvelin {
namespace {

constexpr char kShiftToLineDrawing[] = "\x1b(0";
constexpr char kShiftToAscii[] = "\x1b(B";
constexpr uint8_t kUnknown = '?';

// Where ISO 8859-15 differs from ISO 8859-1: the byte and the character
// 8859-15 has there instead.
struct Replacement {
  uint8_t byte;
  uint16_t code_point;
};
constexpr Replacement kLatin9Changes[] = {
    {0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161}, {0xB4, 0x017D},
    {0xB8, 0x017E}, {0xBC, 0x0152}, {0xBD, 0x0153}, {0xBE, 0x0178},
};

// The DEC Special Graphics character for a glyph. Double lines have no
// form of their own there and are drawn single.
struct LineGlyph {
  uint16_t code_point;
  uint8_t byte;
};
constexpr LineGlyph kLineDrawing[] = {
    {0x2500, 'q'},
    {0x2550, 'q'},  // ─ ═
    {0x2502, 'x'},
    {0x2551, 'x'},  // │ ║
    {0x250C, 'l'},
    {0x2552, 'l'},
    {0x2553, 'l'},
    {0x2554, 'l'},  // ┌
    {0x2510, 'k'},
    {0x2555, 'k'},
    {0x2556, 'k'},
    {0x2557, 'k'},  // ┐
    {0x2514, 'm'},
    {0x2558, 'm'},
    {0x2559, 'm'},
    {0x255A, 'm'},  // └
    {0x2518, 'j'},
    {0x255B, 'j'},
    {0x255C, 'j'},
    {0x255D, 'j'},  // ┘
    {0x251C, 't'},
    {0x255E, 't'},
    {0x255F, 't'},
    {0x2560, 't'},  // ├
    {0x2524, 'u'},
    {0x2561, 'u'},
    {0x2562, 'u'},
    {0x2563, 'u'},  // ┤
    {0x252C, 'w'},
    {0x2564, 'w'},
    {0x2565, 'w'},
    {0x2566, 'w'},  // ┬
    {0x2534, 'v'},
    {0x2567, 'v'},
    {0x2568, 'v'},
    {0x2569, 'v'},  // ┴
    {0x253C, 'n'},
    {0x256A, 'n'},
    {0x256B, 'n'},
    {0x256C, 'n'},  // ┼
    {0x2591, 'a'},
    {0x2592, 'a'},
    {0x2593, 'a'},  // ░ ▒ ▓
    {0x2666, '`'},  // ♦
    // The set's few other characters, for sets without them.
    {0x00B0, 'f'},
    {0x00B1, 'g'},
    {0x2264, 'y'},
    {0x2265, 'z'},
    {0x03C0, '{'},
    {0x00A3, '}'},
    {0x00B7, '~'},
    {0x2219, '~'},
};

// The byte of a character in a single-byte set, if the set has it.
bool EncodeSingleByte(CharacterSet set, uint32_t code_point, uint8_t* byte) {
  if (code_point >= 0x20 && code_point <= 0x7E) {
    *byte = static_cast<uint8_t>(code_point);
    return true;
  }
  if (set == CharacterSet::kAscii || set == CharacterSet::kUtf8) return false;
  if (set == CharacterSet::kLatin9) {
    for (const Replacement& change : kLatin9Changes) {
      if (change.code_point == code_point) {
        *byte = change.byte;
        return true;
      }
      if (change.byte == code_point) return false;  // not in 8859-15
    }
  }
  // U+00A0 (no-break space) shows as a blank like any other.
  if (code_point >= 0xA1 && code_point <= 0xFF) {
    *byte = static_cast<uint8_t>(code_point);
    return true;
  }
  return false;
}

// A byte that shows the same in ASCII and in the DEC set, so that it ends
// no run of line glyphs: below 0x5F, but for the arrows and the block that
// many terminals add to the DEC set there (+ , - . 0).
bool SameInBothSets(uint8_t byte) {
  if (byte >= 0x5F) return false;
  return byte != '+' && byte != ',' && byte != '-' && byte != '.' &&
         byte != '0';
}

// Lower-case letters and digits of a codeset name, the rest left out.
void Normalise(const char* name, char* out, unsigned size) {
  unsigned length = 0;
  for (; *name != '\0' && length + 1 < size; ++name) {
    char c = *name;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out[length++] = c;
  }
  out[length] = '\0';
}

bool Equal(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

}  // namespace

CharacterSet CharacterSetNamed(const char* codeset) {
  if (codeset == nullptr) return CharacterSet::kAscii;
  char name[32];
  Normalise(codeset, name, sizeof name);
  if (Equal(name, "utf8")) return CharacterSet::kUtf8;
  if (Equal(name, "iso88591")) return CharacterSet::kLatin1;
  if (Equal(name, "iso885915")) return CharacterSet::kLatin9;
  return CharacterSet::kAscii;
}

SingleByteGlyph SingleByteGlyphOf(CharacterSet set, uint8_t cp437) {
  const uint32_t code_point = Cp437ToUnicode(cp437);
  uint8_t byte = 0;
  if (EncodeSingleByte(set, code_point, &byte)) return {byte, false};
  for (const LineGlyph& line : kLineDrawing) {
    if (line.code_point == code_point) return {line.byte, true};
  }
  return {kUnknown, false};
}

bool DecodeSingleByte(CharacterSet set, uint8_t byte, uint32_t* code_point) {
  if (byte < 0x80) {
    *code_point = byte;
    return true;
  }
  if (set == CharacterSet::kAscii || set == CharacterSet::kUtf8) return false;
  if (byte < 0xA0) return false;  // C1 controls
  *code_point = byte;
  if (set == CharacterSet::kLatin9) {
    for (const Replacement& change : kLatin9Changes) {
      if (change.byte == byte) *code_point = change.code_point;
    }
  }
  return true;
}

void GlyphEncoder::Append(const uint8_t* glyphs, unsigned count,
                          std::string* out) const {
  if (set_ == CharacterSet::kUtf8) {
    char utf8[3];
    for (unsigned i = 0; i < count; ++i) {
      out->append(utf8, AppendGlyphUtf8(glyphs[i], utf8));
    }
    return;
  }
  bool line_drawing = false;
  for (unsigned i = 0; i < count; ++i) {
    const SingleByteGlyph glyph = SingleByteGlyphOf(set_, glyphs[i]);
    if (glyph.line_drawing != line_drawing && !SameInBothSets(glyph.byte)) {
      out->append(glyph.line_drawing ? kShiftToLineDrawing : kShiftToAscii);
      line_drawing = glyph.line_drawing;
    }
    out->push_back(static_cast<char>(glyph.byte));
  }
  if (line_drawing) out->append(kShiftToAscii);
}

}  // namespace morvelin
