/*
 * Passes short notes from the reader script to this program through a file under LOCALAPPDATA.
 * StartRunNoteFile clears out the files of ended runs, makes one named after this process and puts
 * its path in the environment for child programs; TakeRunNote reads and deletes it at the end. For
 * a run without such a file, ReaderNotePath names a shared note, and the time from NoteTimeOfStart
 * lets ReadReaderNote pass over an older one. Both ways end in PrintedNote.
 */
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
  // When the buffer is too small the call returns the size it needs, so a length at or past
  // capacity means that path holds no value.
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
    // A line goes out whole or not at all: 5 characters need 10 + 5 + 1 = 16, and with the closing
    // NUL a capacity of 17.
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
  // Full sharing lets the script go on writing or deleting meanwhile. Opening the reparse point
  // itself, not its target, is what lets the attribute test below turn a link down.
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
  // Static, so two threads must not be in here at once.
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

namespace {

constexpr wchar_t kRunNotePrefix[] = L"note-";

// The pid in a note file's name, or 0 for a name that is not one.
DWORD PidOfRunNote(const wchar_t* name) {
  const size_t prefix = sizeof kRunNotePrefix / sizeof kRunNotePrefix[0] - 1;
  for (size_t i = 0; i < prefix; ++i) {
    if (name[i] != kRunNotePrefix[i]) return 0;
  }
  const wchar_t* digits = name + prefix;
  if (*digits == L'\0' || *digits == L'0') return 0;
  ULONGLONG pid = 0;
  for (const wchar_t* c = digits; *c != L'\0'; ++c) {
    // The bound keeps pid far inside 64 bits: 4294967299 can still be built, and the test after
    // the loop rejects it.
    if (*c < L'0' || *c > L'9' || pid > 0xffffffffULL / 10) return 0;
    pid = pid * 10 + static_cast<ULONGLONG>(*c - L'0');
  }
  return pid > 0xffffffffULL ? 0 : static_cast<DWORD>(pid);
}

// A process that cannot be opened because there is none: only then is its
// note file taken for left over.
bool ProcessIsGone(DWORD pid) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (process == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
  // A process that has ended can still be opened while someone holds a handle to it; the zero wait
  // sees that without blocking.
  const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}

// Appends `text` to `path` at `*at`; false where it does not fit.
bool Append(wchar_t* path, size_t capacity, size_t* at, const wchar_t* text) {
  for (; *text != L'\0'; ++text) {
    if (*at + 1 >= capacity) return false;
    path[(*at)++] = *text;
  }
  path[*at] = L'\0';
  return true;
}

}  // namespace

bool StartRunNoteFile(wchar_t* path, size_t capacity) {
  // Cleared first, so that after a false return child programs do not inherit the path of another
  // run.
  SetEnvironmentVariableW(L"MORVELIN_NOTE_FILE", nullptr);
  if (capacity == 0) return false;
  const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", path,
                                               static_cast<DWORD>(capacity));
  if (length == 0 || length >= capacity) return false;
  size_t at = length;
  if (!Append(path, capacity, &at, L"\\morvelin")) return false;
  if (!CreateDirectoryW(path, nullptr) &&
      GetLastError() != ERROR_ALREADY_EXISTS) {
    return false;
  }
  const size_t folder_end = at;
  if (!Append(path, capacity, &at, L"\\note-*")) return false;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(path, &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const DWORD pid = PidOfRunNote(found.cFileName);
      if (pid == 0) continue;
      // A file with this process's own pid is left from an earlier process of that number and must
      // go, or CREATE_NEW below would fail.
      if (pid != GetCurrentProcessId() && !ProcessIsGone(pid)) continue;
      at = folder_end;
      if (Append(path, capacity, &at, L"\\") &&
          Append(path, capacity, &at, found.cFileName)) {
        DeleteFileW(path);
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  wchar_t name[32];
  DWORD pid = GetCurrentProcessId();
  wchar_t digits[16];
  size_t count = 0;
  // Lowest digit first: 1234 is stored as 4321 and read out backwards. The name takes at most 6 +
  // 10 + 1 of its 32 places.
  do {
    digits[count++] = static_cast<wchar_t>(L'0' + pid % 10);
    pid /= 10;
  } while (pid != 0);
  size_t n = 0;
  for (const wchar_t* p = L"\\note-"; *p != L'\0'; ++p) name[n++] = *p;
  while (count > 0) name[n++] = digits[--count];
  name[n] = L'\0';
  at = folder_end;
  if (!Append(path, capacity, &at, name)) return false;
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // The handle shares nothing, so kept open it would keep the script from writing.
  CloseHandle(file);
  if (!SetEnvironmentVariableW(L"MORVELIN_NOTE_FILE", path)) {
    DeleteFileW(path);
    return false;
  }
  return true;
}

size_t TakeRunNote(const wchar_t* path, char* out, size_t capacity) {
  // A zero time lets every write time pass, as this file belongs to the run by its name.
  const FILETIME any_time = {};
  const size_t length = ReadReaderNote(path, any_time, out, capacity);
  DeleteFileW(path);
  return length;
}

FILETIME NoteTimeOfStart() {
  FILETIME now = {};
  GetSystemTimeAsFileTime(&now);
  ULONGLONG ticks = Ticks(now);
  // A note stamped up to 2 s before the call still counts, which allows for file systems that
  // round write times, as FAT does. The clamp keeps the unsigned subtraction from wrapping.
  ticks = ticks > kTimeSlack ? ticks - kTimeSlack : 0;
  FILETIME start = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  return start;
}

}  // namespace morvelin
