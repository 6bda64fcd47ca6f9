/*
 * Locates a note file, reads it if it is recent enough and turns its bytes into prefixed lines of
 * printable ASCII. ReadReaderNote takes a path, as ReaderNotePath builds it, and a time, as
 * NoteTimeOfStart gives it, and passes the raw bytes to PrintedNote.
 */
#include "platform/windows/reader_note.h"

namespace morvelin {
namespace {

constexpr char kPrefix[] = "morvelin: ";
constexpr wchar_t kNoteName[] = L"\\morvelin\\reader-note";
// A note file is a few short lines; anything past this is not a note.
constexpr DWORD kMaxNoteFile = kMaxNoteLines * (kMaxNoteLineLength + 2);
// 2 s in the 100 ns steps of a FILETIME.
constexpr ULONGLONG kTimeSlack = 2ULL * 10000000ULL;

// The cast comes before the shift because shifting a 32-bit DWORD by 32 is undefined.
ULONGLONG Ticks(const FILETIME& time) {
  return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) |
         time.dwLowDateTime;
}

}  // namespace

bool ReaderNotePath(wchar_t* path, size_t capacity) {
  if (capacity == 0) return false;
  const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", path,
                                               static_cast<DWORD>(capacity));
  // 0 means unset or empty; when the buffer is too small, the call returns the size it needs,
  // which is at least capacity.
  if (length == 0 || length >= capacity) return false;
  size_t at = length;
  for (const wchar_t* from = kNoteName; *from != L'\0'; ++from) {
    if (at + 1 >= capacity) return false;
    path[at++] = *from;
  }
  path[at] = L'\0';
  return true;
}

size_t PrintedNote(const char* bytes, size_t length, char* out,
                   size_t capacity) {
  size_t written = 0;
  size_t lines = 0;
  size_t start = 0;
  if (capacity > 0) out[0] = '\0';
  // Runs to length itself so that a last line without LF is ended too.
  for (size_t i = 0; i <= length && lines < kMaxNoteLines; ++i) {
    if (i < length && bytes[i] != '\n') continue;
    size_t end = i;
    if (end > start && bytes[end - 1] == '\r') --end;
    if (end - start > kMaxNoteLineLength) end = start + kMaxNoteLineLength;
    const size_t needed = (sizeof kPrefix - 1) + (end - start) + 1;
    if (end > start) {
      // A line is written whole or not at all: "hi" needs 10 + 2 + 1 = 13 bytes, and one more for
      // the NUL.
      if (written + needed + 1 > capacity) break;
      for (const char* p = kPrefix; *p != '\0'; ++p) out[written++] = *p;
      for (size_t j = start; j < end; ++j) {
        const unsigned char c = static_cast<unsigned char>(bytes[j]);
        out[written++] = c < 0x20 || c > 0x7e ? '?' : static_cast<char>(c);
      }
      out[written++] = '\n';
      out[written] = '\0';
      ++lines;
    }
    start = i + 1;
  }
  return written;
}

size_t ReadReaderNote(const wchar_t* path, const FILETIME& since, char* out,
                      size_t capacity) {
  if (capacity > 0) out[0] = '\0';
  // Sharing everything lets the script rewrite or delete the note meanwhile; a link is opened
  // itself, not its target, so the attribute check below can refuse it.
  HANDLE file = CreateFileW(
      path, GENERIC_READ,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  BY_HANDLE_FILE_INFORMATION information = {};
  const bool usable =
      GetFileInformationByHandle(file, &information) != 0 &&
      (information.dwFileAttributes &
       (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
      Ticks(information.ftLastWriteTime) >= Ticks(since);
  // Static, so these 8 * 242 = 1936 bytes stay off the stack; calls share them.
  static char bytes[kMaxNoteFile];
  DWORD length = 0;
  // A read may return less than asked, so it repeats until the end, an error or a full buffer.
  while (usable && length < kMaxNoteFile) {
    DWORD got = 0;
    if (!ReadFile(file, bytes + length, kMaxNoteFile - length, &got, nullptr) ||
        got == 0) {
      break;
    }
    length += got;
  }
  CloseHandle(file);
  return usable ? PrintedNote(bytes, length, out, capacity) : 0;
}

FILETIME NoteTimeOfStart() {
  FILETIME now = {};
  GetSystemTimeAsFileTime(&now);
  ULONGLONG ticks = Ticks(now);
  // Stops at 0, since the unsigned subtraction would wrap to a huge time.
  ticks = ticks > kTimeSlack ? ticks - kTimeSlack : 0;
  FILETIME start = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  return start;
}

}  // namespace morvelin
