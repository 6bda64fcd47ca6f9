#ifndef MORVELIN_PLATFORM_COMMON_CHARSET_H_
#define MORVELIN_PLATFORM_COMMON_CHARSET_H_

#include <cstdint>
#include <string>

namespace morvelin {

// The character set the terminal shows and types, taken from the locale,
// and the program's own tables between it and CP437. Nothing here converts
// through the C library: the program is linked statically and finds no
// conversion modules at run time.
enum class CharacterSet : uint8_t {
  kUtf8,
  kLatin1,  // ISO 8859-1
  kLatin9,  // ISO 8859-15
  // Any other set, the C and POSIX locales among them: bytes below 0x80
  // only, which every set shows as ASCII.
  kAscii,
};

// The set for a codeset name as nl_langinfo(CODESET) gives it ("UTF-8",
// "ISO-8859-1", "ANSI_X3.4-1968", ...); null is kAscii. Spelling variants
// (case, "-" and "_" left out: "utf8", "iso88591") are the same set.
CharacterSet CharacterSetNamed(const char* codeset);

// Writes CP437 glyphs in a character set. UTF-8 writes every glyph; the
// single-byte sets write a glyph as the set's own character where it has
// one, line and box glyphs through the terminal's DEC Special Graphics
// set, and `?` for the rest. No byte from 0x80 to 0x9F is ever written
// (C1 controls in the ISO sets), nor a control character, and in kAscii
// no byte of 0x80 or above.
//
// The DEC set is chosen (ESC ( 0) just before a line glyph and left
// (ESC ( B) at the end of each run of glyphs, so the terminal shows ASCII
// again whenever anything else is written.
class GlyphEncoder {
 public:
  explicit GlyphEncoder(CharacterSet set) : set_(set) {}

  // Appends the glyphs as the set shows them.
  void Append(const uint8_t* glyphs, unsigned count, std::string* out) const;

 private:
  CharacterSet set_;
};

// How a glyph is written in a single-byte set: a byte of the set itself or,
// with `line_drawing`, a byte of the DEC Special Graphics set.
struct SingleByteGlyph {
  uint8_t byte;
  bool line_drawing;
};
SingleByteGlyph SingleByteGlyphOf(CharacterSet set, uint8_t cp437);

// What a typed byte of 0x80 or above is in a single-byte set: true and the
// Unicode character, or false for a byte that is no character there (a C1
// control, a byte outside ASCII in kAscii).
bool DecodeSingleByte(CharacterSet set, uint8_t byte, uint32_t* code_point);

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_COMMON_CHARSET_H_
