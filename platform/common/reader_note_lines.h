#ifndef MORVELIN_PLATFORM_COMMON_READER_NOTE_LINES_H_
#define MORVELIN_PLATFORM_COMMON_READER_NOTE_LINES_H_

#include <cstddef>

namespace morvelin {

// The lines of a note file written by a reader script, as the program shows
// them: LF or CR LF ended, empty ones left out, every byte outside printable
// ASCII shown as '?' (the note reaches the user's terminal, whatever its
// character set, and must not drive it).

// Copies the next line of `bytes` from `*at` on into `line` (NUL
// terminated, cut to `capacity` - 1 bytes) and moves `*at` past it. Gives
// the line's length, or 0 when no line is left.
size_t NextReaderNoteLine(const char* bytes, size_t length, size_t* at,
                          char* line, size_t capacity);

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_COMMON_READER_NOTE_LINES_H_
