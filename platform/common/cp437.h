#ifndef MORVELIN_PLATFORM_COMMON_CP437_H_
#define MORVELIN_PLATFORM_COMMON_CP437_H_

#include <cstddef>
#include <cstdint>

#include "console/keyboard.h"

namespace morvelin {

// The Unicode character the PC screen shows for a CP437 byte. The control
// range 0x01-0x1F and 0x7F are the screen's pictures (smileys, arrows, ...),
// never control characters; 0x00 and 0xFF show as a blank (U+0020).
uint32_t Cp437ToUnicode(uint8_t byte);

// Appends the UTF-8 form of the byte's glyph to `out` (1 to 3 bytes) and
// returns how many bytes were written.
size_t AppendGlyphUtf8(uint8_t byte, char* out);

// The CP437 byte for a typed Unicode character, if it has one. Printable
// ASCII maps to itself, U+00A0 to 0xFF, the pictures back to 0x01-0x1F and
// 0x7F; control characters have no CP437 form here.
bool UnicodeToCp437(uint32_t code_point, uint8_t* byte);

// The key for a typed Unicode character: its CP437 byte, or kRefused for a
// character the program cannot hold.
Key KeyForCharacter(uint32_t code_point);

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_COMMON_CP437_H_
