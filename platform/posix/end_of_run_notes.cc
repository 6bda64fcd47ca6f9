#include "platform/posix/end_of_run_notes.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/common/write_all.h"

namespace morvelin {
namespace {

constexpr char kPrefix[] = "morvelin: ";
constexpr char kNoteFile[] = "morvelin/reader-note";
// A note file is a few short lines; anything past this is not a note.
constexpr size_t kMaxNoteFileSize = kMaxNotes * (kMaxNoteLength + 1);

char notes[kMaxNotes][kMaxNoteLength + 1];
size_t note_count = 0;

void AddNoteBytes(const char* bytes, size_t length) {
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
    if (temp_dir == nullptr || temp_dir[0] == '\0') temp_dir = "/tmp";
    const char* user = getenv("USER");
    if (temp_dir[0] != '/' || user == nullptr || user[0] == '\0' ||
        strchr(user, '/') != nullptr) {
      return false;
    }
    written =
        snprintf(path, size, "%s/morvelin-%s/reader-note", temp_dir, user);
  }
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
  return lstat(folder, &status) == 0 && S_ISDIR(status.st_mode) &&
         status.st_uid == geteuid() && (status.st_mode & 022) == 0;
}

void AddNotesOfFile(const char* path, time_t since) {
  int fd;
  do {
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
    if (got <= 0) break;
    length += static_cast<size_t>(got);
  }
  close(fd);
  size_t start = 0;
  for (size_t i = 0; i <= length; ++i) {
    if (i < length && text[i] != '\n') continue;
    size_t end = i;
    if (end > start && text[end - 1] == '\r') --end;
    // Only printable ASCII reaches the user's terminal, whatever its
    // character set.
    for (size_t j = start; j < end; ++j) {
      const unsigned char c = static_cast<unsigned char>(text[j]);
      if (c < 0x20 || c > 0x7e) text[j] = '?';
    }
    if (end > start) AddNoteBytes(text + start, end - start);
    start = i + 1;
  }
}

}  // namespace

void AddReaderNotes(time_t since) {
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

void PrintEndOfRunNotes(int fd) {
  for (size_t i = 0; i < note_count; ++i) {
    WriteAll(fd, kPrefix, sizeof kPrefix - 1);
    WriteAll(fd, notes[i], strlen(notes[i]));
    WriteAll(fd, "\n", 1);
  }
  note_count = 0;
}

}  // namespace morvelin
