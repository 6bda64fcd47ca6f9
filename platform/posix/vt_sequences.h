#ifndef MORVELIN_PLATFORM_POSIX_VT_SEQUENCES_H_
#define MORVELIN_PLATFORM_POSIX_VT_SEQUENCES_H_

#include <cstdint>
#include <string>

#include "console/screen.h"

namespace morvelin {

// The terminal control sequences the program sends, one function each,
// appended to an output buffer. Rows and columns count from 1.

// CUP: cursor to (row, column).
void AppendCursorPosition(std::string* out, unsigned row, unsigned column);
// SGR for a PC attribute: foreground 30-37 / 90-97, background 40-47.
void AppendColours(std::string* out, Attribute attribute);
// SGR 0: the terminal's default colours.
void AppendDefaultColours(std::string* out);
// DECSTBM: scrolling confined to rows top..bottom (moves the cursor home).
void AppendScrollRegion(std::string* out, unsigned top, unsigned bottom);
// DECSTBM without margins: the whole terminal scrolls again.
void AppendResetScrollRegion(std::string* out);
// ECH: erases `count` cells from the cursor on, in the current background,
// without moving the cursor.
void AppendEraseCharacters(std::string* out, unsigned count);
// ED 2: erases the whole terminal.
void AppendEraseDisplay(std::string* out);
// DECTCEM.
void AppendShowCursor(std::string* out);
void AppendHideCursor(std::string* out);
// DECSCUSR: a blinking underline or block, like the PC's cursor.
void AppendCursorShape(std::string* out, CursorShape shape);
// DECSCUSR 0: the terminal user's own cursor shape.
void AppendNormalCursorShape(std::string* out);
// DECAWM: whether writing past the last column wraps.
void AppendAutowrap(std::string* out, bool on);
// DSR 6: asks the terminal to report the cursor position.
void AppendCursorQuery(std::string* out);
// DECSC / DECRC: cursor position saved and restored.
void AppendSaveCursor(std::string* out);
void AppendRestoreCursor(std::string* out);
void AppendBell(std::string* out);

// Everything that puts a terminal back in its usual state, keeping the
// cursor where it is: no scroll region, default colours, autowrap on,
// cursor shown in its normal shape.
void AppendTerminalRestore(std::string* out);

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_POSIX_VT_SEQUENCES_H_
