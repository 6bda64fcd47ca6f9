#ifndef MORVELIN_PLATFORM_WINDOWS_READER_NOTE_H_
#define MORVELIN_PLATFORM_WINDOWS_READER_NOTE_H_

#include <windows.h>

#include <cstddef>

namespace morvelin {

// What the reader script could not do, told once the console is back: when
// no text can be spoken, READTEMP.BAT leaves a note of a few short lines
// (what happened, what to do) in %LOCALAPPDATA%\morvelin\reader-note, and
// removes it once a text is spoken again.

constexpr size_t kMaxNoteLines = 8;
constexpr size_t kMaxNoteLineLength = 240;
// The longest note as printed: every line with its "morvelin: " and "\n".
constexpr size_t kMaxPrintedNote = kMaxNoteLines * (kMaxNoteLineLength + 11);

// The note's path into `path`: false without LOCALAPPDATA, or when it does
// not fit `capacity`.
bool ReaderNotePath(wchar_t* path, size_t capacity);

// The note file's bytes as the program prints them, into `out` (NUL
// terminated): each line that is not empty as "morvelin: LINE\n", CR LF or
// LF ended, a byte outside printable ASCII shown as '?', a line cut at
// kMaxNoteLineLength, at most kMaxNoteLines lines; nothing that would not
// fit `capacity` whole. Gives the length.
size_t PrintedNote(const char* bytes, size_t length, char* out,
                   size_t capacity);

// The note at `path` as printed (see above), if it is a file last written
// at `since` or later: a note left by an earlier run is not about this one.
// Empty (0) otherwise.
size_t ReadReaderNote(const wchar_t* path, const FILETIME& since, char* out,
                      size_t capacity);

// This run's own note file, %LOCALAPPDATA%\morvelin\note-PID, made empty,
// into `path` and named for the reader in MORVELIN_NOTE_FILE. Note files
// there of programs that are gone (killed before they removed theirs) are
// removed first. False, with the variable unset, without LOCALAPPDATA or
// where the file cannot be made: the reader then keeps its reader-note.
bool StartRunNoteFile(wchar_t* path, size_t capacity);

// The run's note at `path` as printed (see PrintedNote); the file is then
// removed.
size_t TakeRunNote(const wchar_t* path, char* out, size_t capacity);

// The moment to compare notes with, taken when the program starts: a little
// before now, for file systems that keep times in steps of 2 s.
FILETIME NoteTimeOfStart();

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_WINDOWS_READER_NOTE_H_
