#ifndef MORVELIN_PLATFORM_WINDOWS_CONSOLE_CELLS_H_
#define MORVELIN_PLATFORM_WINDOWS_CONSOLE_CELLS_H_

#include <windows.h>

#include <cstdint>

#include "console/screen.h"

namespace morvelin {

// The console's attribute word for a PC attribute: the console numbers its
// colour bits as the PC does (blue, green, red, intensity; foreground in the
// low four bits, background above), and nothing else is set.
WORD ConsoleAttribute(Attribute attribute);

// The console cell that shows a CP437 glyph: the screen's picture for it as
// a UTF-16 character (never a control character), in the attribute. Pure.
CHAR_INFO CellOf(uint8_t glyph, Attribute attribute);

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_WINDOWS_CONSOLE_CELLS_H_
