#ifndef MORVELIN_PLATFORM_POSIX_END_OF_RUN_NOTES_H_
#define MORVELIN_PLATFORM_POSIX_END_OF_RUN_NOTES_H_

#include <time.h>

#include <cstddef>

namespace morvelin {

// What the program has to tell the user about the run that its own screen
// cannot show: that no reader script was found, or a problem the reader
// script recorded. Collected while the dialogue runs and printed on stderr
// once the terminal is put back, so nothing lands under the dialogue.

// Keeps a copy of `line` (cut at kMaxNoteLength bytes) unless the same line
// is already kept; a note past the last free place is dropped.
constexpr size_t kMaxNotes = 8;
constexpr size_t kMaxNoteLength = 240;
void AddEndOfRunNote(const char* line);

// The places where the reader script records why the last text could not
// be heard, in the order it tries them: the state folder; where that cannot
// be written (a read-only home), a folder of the user's own under
// XDG_RUNTIME_DIR, else under TMPDIR (default /tmp), named for USER.
enum ReaderNotePlace {
  kReaderNoteInStateHome,
  kReaderNoteInRuntimeDir,
  kReaderNoteInTempDir,
  kReaderNotePlaces
};

// The note file of `place`: $XDG_STATE_HOME/morvelin/reader-note (with
// ~/.local/state for an unset or relative XDG_STATE_HOME),
// $XDG_RUNTIME_DIR/morvelin/reader-note or ${TMPDIR:-/tmp}/morvelin-$USER/
// reader-note. False when the environment gives no absolute path (or, for
// USER, a name holding a '/') or it does not fit `size` bytes.
bool ReaderNotePath(char* path, size_t size,
                    ReaderNotePlace place = kReaderNoteInStateHome);

// This run's own note file, which the program's reader is told of in the
// environment as MORVELIN_NOTE_FILE: note-PID, mode 0600, in a folder of
// the user's own that no one else can write ($XDG_RUNTIME_DIR/morvelin,
// else ${TMPDIR:-/tmp}/morvelin-$USER, made 0700 where missing). Note files
// there of programs that are gone (killed before they could remove theirs)
// are removed first. False, with the variable unset, when there is no such
// folder or the file cannot be made; the reader then keeps its state file.
constexpr char kNoteFileVariable[] = "MORVELIN_NOTE_FILE";
bool StartRunNoteFile();

// Leaves the reader without a note file of this run (a reader named by
// COMSPEC is not ours): unsets MORVELIN_NOTE_FILE, which may have come from
// outside.
void ForgoRunNoteFile();

// Adds every non-empty line the reader noted: from this run's note file,
// which is then removed; without one, from the reader's note files (see
// ReaderNotePath) written at `since` or later, as a note left by an earlier
// run is not about this one. A note outside the state folder counts only in
// a directory of the user's own that no one else can write to.
void AddReaderNotes(time_t since);

// Writes each kept note as "morvelin: TEXT\n" to `fd` and forgets them. A
// note longer than the line is wrapped at blanks, a word longer than a
// whole line cut; continuation lines are "morvelin:   TEXT", indented by
// two. The line is `columns` wide; 0 takes the terminal's width when `fd` is
// a terminal that tells it, else 80.
void PrintEndOfRunNotes(int fd, unsigned columns = 0);

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_POSIX_END_OF_RUN_NOTES_H_
