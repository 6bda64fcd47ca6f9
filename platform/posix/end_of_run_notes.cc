/*
 * Gathers short notes in a fixed table during a run and prints them, prefixed and wrapped, at its
 * end. StartRunNoteFile or ForgoRunNoteFile settles before the reader runs whether run_note_path
 * names a file; AddReaderNotes later reads that file, or the shared places when the path is empty,
 * and PrintEndOfRunNotes empties the table. Table and path are plain statics without a lock, so
 * calls must not overlap.
 */
#include "platform/posix/end_of_run_notes.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/common/reader_note_lines.h"
#include "platform/common/write_all.h"
#include "platform/posix/terminal_size.h"

namespace morvelin {
namespace {

// On 80 columns the first line of a note has room for 70 bytes of text and a continuation line for
// 68.
constexpr char kPrefix[] = "morvelin: ";
constexpr char kContinuation[] = "morvelin:   ";
constexpr unsigned kDefaultColumns = 80;
// Narrower than this, a note would be a column of short pieces.
constexpr unsigned kMinColumns = 40;
constexpr char kRunNotePrefix[] = "note-";
constexpr char kNoteFile[] = "morvelin/reader-note";
// A note file is a few short lines; anything past this is not a note.
constexpr size_t kMaxNoteFileSize = kMaxNotes * (kMaxNoteLength + 1);

// The first note_count entries are in use, each ended by a NUL; the extra byte holds it for a note
// of full length.
char notes[kMaxNotes][kMaxNoteLength + 1];
size_t note_count = 0;

void AddNoteBytes(const char* bytes, size_t length) {
  // Cut before the comparison, so two lines that differ only past kMaxNoteLength count as the same
  // note.
  if (length > kMaxNoteLength) length = kMaxNoteLength;
  for (size_t i = 0; i < note_count; ++i) {
    if (strlen(notes[i]) == length && memcmp(notes[i], bytes, length) == 0) {
      return;
    }
  }
  if (note_count == kMaxNotes) return;
  memcpy(notes[note_count], bytes, length);
  notes[note_count][length] = '\0';
  ++note_count;
}

}  // namespace

void AddEndOfRunNote(const char* line) { AddNoteBytes(line, strlen(line)); }

bool ReaderNotePath(char* path, size_t size, ReaderNotePlace place) {
  // Stays -1 for a value that is no place, which the last line turns into false.
  int written = -1;
  if (place == kReaderNoteInStateHome) {
    const char* state_home = getenv("XDG_STATE_HOME");
    if (state_home != nullptr && state_home[0] == '/') {
      written = snprintf(path, size, "%s/%s", state_home, kNoteFile);
    } else {
      const char* home = getenv("HOME");
      if (home == nullptr || home[0] != '/') return false;
      written = snprintf(path, size, "%s/.local/state/%s", home, kNoteFile);
    }
  } else if (place == kReaderNoteInRuntimeDir) {
    const char* runtime_dir = getenv("XDG_RUNTIME_DIR");
    if (runtime_dir == nullptr || runtime_dir[0] != '/') return false;
    written = snprintf(path, size, "%s/%s", runtime_dir, kNoteFile);
  } else if (place == kReaderNoteInTempDir) {
    const char* temp_dir = getenv("TMPDIR");
    // An empty TMPDIR counts as unset, but a relative one fails below instead of falling back to
    // /tmp.
    if (temp_dir == nullptr || temp_dir[0] == '\0') temp_dir = "/tmp";
    const char* user = getenv("USER");
    if (temp_dir[0] != '/' || user == nullptr || user[0] == '\0' ||
        strchr(user, '/') != nullptr) {
      return false;
    }
    written =
        snprintf(path, size, "%s/morvelin-%s/reader-note", temp_dir, user);
  }
  // snprintf returns the length it wanted, so a path cut short shows as `written` >= `size`.
  return written > 0 && static_cast<size_t>(written) < size;
}

namespace {

// A folder outside the state folder holds a note of ours only when it is the
// user's own and no one else can have put a file in it.
bool IsPrivateFolderOf(const char* note_path) {
  char folder[4096];
  const char* slash = strrchr(note_path, '/');
  if (slash == nullptr) return false;
  const size_t length = static_cast<size_t>(slash - note_path);
  if (length == 0 || length >= sizeof folder) return false;
  memcpy(folder, note_path, length);
  folder[length] = '\0';
  struct stat status;
  // lstat, so a symbolic link does not pass as a directory. 022 is the write bits of group and
  // others: mode 0755 passes, 0775 does not.
  return lstat(folder, &status) == 0 && S_ISDIR(status.st_mode) &&
         status.st_uid == geteuid() && (status.st_mode & 022) == 0;
}

void AddNotesOfFile(const char* path, time_t since) {
  int fd;
  do {
    // O_NONBLOCK keeps the open from waiting for a writer if the name is a FIFO; fstat then looks
    // at the opened file itself, whatever the name points to by now.
    fd = open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return;
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_mtime < since) {
    close(fd);
    return;
  }
  char text[kMaxNoteFileSize];
  size_t length = 0;
  while (length < sizeof text) {
    const ssize_t got = read(fd, text + length, sizeof text - length);
    if (got < 0 && errno == EINTR) continue;
    // An error ends the reading like the end of the file does; what was read before it still
    // counts.
    if (got <= 0) break;
    length += static_cast<size_t>(got);
  }
  close(fd);
  size_t at = 0;
  char line[kMaxNoteLength + 1];
  for (;;) {
    const size_t line_length =
        NextReaderNoteLine(text, length, &at, line, sizeof line);
    if (line_length == 0) break;
    AddNoteBytes(line, line_length);
  }
}

// This run's note file, once StartRunNoteFile made it.
char run_note_path[4096];

// The pid in a note file's name, or 0 for a name that is not one.
pid_t PidOfRunNote(const char* name) {
  if (strncmp(name, kRunNotePrefix, sizeof kRunNotePrefix - 1) != 0) return 0;
  const char* digits = name + sizeof kRunNotePrefix - 1;
  // A leading zero is refused because the names are written with %ld, and it keeps 0 free to mean
  // "not a note file".
  if (*digits == '\0' || *digits == '0') return 0;
  long pid = 0;
  for (const char* c = digits; *c != '\0'; ++c) {
    // Tested before the multiplication, so at most nine digits get through: 999999999 still fits a
    // 32-bit pid, a tenth digit gives 0.
    if (*c < '0' || *c > '9' || pid > 99999999) return 0;
    pid = pid * 10 + (*c - '0');
  }
  return static_cast<pid_t>(pid);
}

// Removes the note files in `folder` whose programs are gone. Our own pid's
// file can only be left by a program that had this pid before.
void RemoveNotesOfEndedRuns(int folder) {
  // closedir closes the descriptor the listing was made from, and the caller still needs `folder`.
  const int listing = dup(folder);
  if (listing < 0) return;
  DIR* directory = fdopendir(listing);
  if (directory == nullptr) {
    close(listing);
    return;
  }
  while (const dirent* entry = readdir(directory)) {
    const pid_t pid = PidOfRunNote(entry->d_name);
    if (pid == 0) continue;
    // Signal 0 sends nothing and only asks whether the process exists. Only ESRCH means it is
    // gone; with EPERM it runs under another user, and its file stays.
    if (pid == getpid() || (kill(pid, 0) != 0 && errno == ESRCH)) {
      unlinkat(folder, entry->d_name, 0);
    }
  }
  closedir(directory);
}

// Opens `path` as a folder of the user's own that no one else can write,
// making it (0700) where it is missing; -1 otherwise.
int OpenPrivateFolder(const char* path) {
  // Makes the last folder of the path only; a missing parent fails here. A folder that exists
  // already has to pass the checks below.
  if (mkdir(path, 0700) != 0 && errno != EEXIST) return -1;
  int folder;
  do {
    folder = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  } while (folder < 0 && errno == EINTR);
  if (folder < 0) return -1;
  struct stat status;
  if (fstat(folder, &status) != 0 || !S_ISDIR(status.st_mode) ||
      status.st_uid != geteuid() || (status.st_mode & 022) != 0) {
    close(folder);
    return -1;
  }
  return folder;
}

// Makes an empty note file and publishes its path in the environment. run_note_path doubles as the
// sign that the file exists, so each failure after it is filled in clears it again.
bool MakeRunNoteIn(const char* folder_path) {
  const int folder = OpenPrivateFolder(folder_path);
  if (folder < 0) return false;
  // Has to come before the openat: O_EXCL would fail on a file left under this same pid.
  RemoveNotesOfEndedRuns(folder);
  char name[32];
  snprintf(name, sizeof name, "%s%ld", kRunNotePrefix,
           static_cast<long>(getpid()));
  const int written =
      snprintf(run_note_path, sizeof run_note_path, "%s/%s", folder_path, name);
  int note = -1;
  if (written > 0 && static_cast<size_t>(written) < sizeof run_note_path) {
    do {
      note = openat(folder, name,
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (note < 0 && errno == EINTR);
  }
  close(folder);
  if (note < 0 || close(note) != 0 ||
      setenv(kNoteFileVariable, run_note_path, 1) != 0) {
    if (note >= 0) unlink(run_note_path);
    run_note_path[0] = '\0';
    return false;
  }
  return true;
}

// Cuts `text` for a line of `room` columns: at the last blank that leaves
// it fitting, else (one long word) at `room`. Gives the length to print and
// leaves in `*next` where the rest begins.
size_t WrapPoint(const char* text, size_t length, size_t room, size_t* next) {
  // `room` must be above 0, or the caller's loop would make no progress.
  if (length <= room) {
    *next = length;
    return length;
  }
  // Starts at text[room], so a word ending exactly at the edge stays whole. "no reader found" with
  // room 10 finds the blank at 9: it returns 9 for "no reader" and sets `*next` to 10, at "found".
  for (size_t cut = room; cut > 0; --cut) {
    if (text[cut] == ' ') {
      size_t end = cut;
      while (end > 0 && text[end - 1] == ' ') --end;
      size_t rest = cut;
      while (rest < length && text[rest] == ' ') ++rest;
      // With nothing but blanks before the cut, the piece would be empty, so the search goes on
      // and may end in the hard cut.
      if (end > 0) {
        *next = rest;
        return end;
      }
    }
  }
  *next = room;
  return room;
}

unsigned ColumnsOf(int fd) {
  TerminalSize size;
  if (isatty(fd) == 1 && ReadTerminalSize(fd, &size) && size.columns > 0) {
    return size.columns;
  }
  return kDefaultColumns;
}

}  // namespace

bool StartRunNoteFile() {
  run_note_path[0] = '\0';
  for (int place = kReaderNoteInRuntimeDir; place < kReaderNotePlaces;
       ++place) {
    char path[4096];
    // A path that was built holds a '/', so the strrchr below finds one; only the folder part is
    // used, as the file gets its own name.
    if (!ReaderNotePath(path, sizeof path,
                        static_cast<ReaderNotePlace>(place))) {
      continue;
    }
    *strrchr(path, '/') = '\0';
    if (MakeRunNoteIn(path)) return true;
  }
  // Otherwise a value inherited from outside would reach the reader.
  unsetenv(kNoteFileVariable);
  return false;
}

void ForgoRunNoteFile() {
  run_note_path[0] = '\0';
  unsetenv(kNoteFileVariable);
}

void AddReaderNotes(time_t since) {
  if (run_note_path[0] != '\0') {
    // A `since` of 0 lets the file's age pass, since this run made the file itself.
    AddNotesOfFile(run_note_path, 0);
    unlink(run_note_path);
    run_note_path[0] = '\0';
    return;
  }
  // These files are read but left in place; the same line found in two of them is kept once.
  for (int place = kReaderNoteInStateHome; place < kReaderNotePlaces; ++place) {
    char path[4096];
    if (!ReaderNotePath(path, sizeof path,
                        static_cast<ReaderNotePlace>(place))) {
      continue;
    }
    if (place != kReaderNoteInStateHome && !IsPrivateFolderOf(path)) continue;
    AddNotesOfFile(path, since);
  }
}

void PrintEndOfRunNotes(int fd, unsigned columns) {
  if (columns == 0) columns = ColumnsOf(fd);
  // Also keeps the subtraction below from wrapping around, both prefixes being far shorter than
  // kMinColumns.
  if (columns < kMinColumns) columns = kMinColumns;
  for (size_t i = 0; i < note_count; ++i) {
    const char* text = notes[i];
    size_t length = strlen(text);
    const char* prefix = kPrefix;
    size_t prefix_length = sizeof kPrefix - 1;
    while (length > 0) {
      size_t next = 0;
      const size_t shown =
          WrapPoint(text, length, columns - prefix_length, &next);
      WriteAll(fd, prefix, prefix_length);
      WriteAll(fd, text, shown);
      WriteAll(fd, "\n", 1);
      // `next` also skips the blanks at the cut, so a continuation line starts with a word.
      text += next;
      length -= next;
      prefix = kContinuation;
      prefix_length = sizeof kContinuation - 1;
    }
  }
  note_count = 0;
}

}  // namespace morvelin
