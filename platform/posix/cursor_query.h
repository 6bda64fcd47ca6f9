#ifndef MORVELIN_PLATFORM_POSIX_CURSOR_QUERY_H_
#define MORVELIN_PLATFORM_POSIX_CURSOR_QUERY_H_

#include "platform/posix/keyboard.h"

namespace morvelin {

// The two halves around a cursor query (vt.h) that the screen sends.

// Before the query: whatever the terminal has sent already is kept as
// type-ahead, so that only what arrives after the query can be the answer,
// and a key that looks like one (Shift-F3 is ESC [ 1 ; 2 R) stays a key.
void KeepTypeAhead(TerminalInput& input);

// After it: waits at most `wait_ms` for the answer, keeping the keys typed
// meanwhile as type-ahead. False when none came in time.
bool AwaitCursorReport(TerminalInput& input, int wait_ms, unsigned* row,
                       unsigned* column);

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_POSIX_CURSOR_QUERY_H_
