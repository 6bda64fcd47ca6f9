#include "platform/windows/reader_note.h"

#include "platform/common/reader_note_lines.h"

namespace morvelin {
namespace {

constexpr char kPrefix[] = "morvelin: ";
constexpr wchar_t kNoteName[] = L"\\morvelin\\reader-note";
// A note file is a few short lines; anything past this is not a note.
constexpr DWORD kMaxNoteFile = kMaxNoteLines * (kMaxNoteLineLength + 2);
// 2 s in the 100 ns steps of a FILETIME.
constexpr ULONGLONG kTimeSlack = 2ULL * 10000000ULL;

ULONGLONG Ticks(const FILETIME& time) {
  return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) |
         time.dwLowDateTime;
}

}  // namespace

bool ReaderNotePath(wchar_t* path, size_t capacity) {
  if (capacity == 0) return false;
  const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", path,
                                               static_cast<DWORD>(capacity));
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
  if (capacity > 0) out[0] = '\0';
  size_t at = 0;
  char line[kMaxNoteLineLength + 1];
  for (size_t lines = 0; lines < kMaxNoteLines; ++lines) {
    const size_t line_length =
        NextReaderNoteLine(bytes, length, &at, line, sizeof line);
    if (line_length == 0) break;
    const size_t needed = (sizeof kPrefix - 1) + line_length + 1;
    if (written + needed + 1 > capacity) break;
    for (const char* p = kPrefix; *p != '\0'; ++p) out[written++] = *p;
    for (size_t j = 0; j < line_length; ++j) out[written++] = line[j];
    out[written++] = '\n';
    out[written] = '\0';
  }
  return written;
}

size_t ReadReaderNote(const wchar_t* path, const FILETIME& since, char* out,
                      size_t capacity) {
  if (capacity > 0) out[0] = '\0';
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
  static char bytes[kMaxNoteFile];
  DWORD length = 0;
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
  ticks = ticks > kTimeSlack ? ticks - kTimeSlack : 0;
  FILETIME start = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  return start;
}

}  // namespace morvelin
