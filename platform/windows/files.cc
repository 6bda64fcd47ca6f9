#include "platform/windows/files.h"

#include "platform/windows/ctrl_handler.h"
#include "platform/windows/failure.h"

namespace morvelin {
namespace {

constexpr DWORD kTurnRetryMs = 50;
constexpr size_t kMaxName = 260;
// The handle of a hand-off whose turn was given up: writes and closes to it
// go nowhere.
constexpr FileHandle kNowhere = INT16_MAX;

// The program names its files in plain ASCII; anything else is refused
// rather than guessed at in some code page.
bool WideName(const char* name, wchar_t* wide) {
  size_t i = 0;
  for (; name[i] != '\0'; ++i) {
    const unsigned char byte = static_cast<unsigned char>(name[i]);
    if (byte >= 0x80 || byte < 0x20 || i + 1 >= kMaxName) return false;
    wide[i] = static_cast<wchar_t>(byte);
  }
  wide[i] = L'\0';
  return i > 0;
}

// What stands in the way of overwriting or deleting an existing file of
// that name, judged by its attributes: 0 for nothing, or the error.
DWORD RefusalOfAttributes(DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return ERROR_ACCESS_DENIED;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return ERROR_ACCESS_DENIED;
  }
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return ERROR_ACCESS_DENIED;
  return 0;
}

bool Identify(HANDLE file, BY_HANDLE_FILE_INFORMATION* information) {
  return GetFileInformationByHandle(file, information) != 0;
}

// Who the file of that name is now, without following a link.
bool IdentifyName(const wchar_t* name,
                  BY_HANDLE_FILE_INFORMATION* information) {
  HANDLE file = CreateFileW(
      name, FILE_READ_ATTRIBUTES,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
      nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool known = Identify(file, information);
  CloseHandle(file);
  return known;
}

bool SameFile(const BY_HANDLE_FILE_INFORMATION& a,
              const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
         a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

// The file created last, for RemoveLeftoverFile: written by the main flow
// only, and read on the signal thread only while `leftover_known` is set,
// which is set after the rest is complete.
wchar_t leftover_name[kMaxName];
BY_HANDLE_FILE_INFORMATION leftover_identity;
volatile LONG leftover_known = 0;

void RememberLeftover(const wchar_t* name,
                      const BY_HANDLE_FILE_INFORMATION& identity) {
  InterlockedExchange(&leftover_known, 0);
  size_t i = 0;
  for (; name[i] != L'\0' && i + 1 < kMaxName; ++i) leftover_name[i] = name[i];
  leftover_name[i] = L'\0';
  leftover_identity = identity;
  InterlockedExchange(&leftover_known, 1);
}

}  // namespace

void RemoveLeftoverFile() {
  if (InterlockedExchange(&leftover_known, 0) == 0) return;
  BY_HANDLE_FILE_INFORMATION now = {};
  if (!IdentifyName(leftover_name, &now) || !SameFile(now, leftover_identity)) {
    return;
  }
  if ((now.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
    SetFileAttributesW(leftover_name,
                       now.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
  }
  // Best effort: on the way out there is nobody left to tell. A file still
  // open goes when the program's handle closes with it.
  DeleteFileW(leftover_name);
}

WindowsFileSystem::WindowsFileSystem() {
  for (HANDLE& slot : slots_) slot = INVALID_HANDLE_VALUE;
}

WindowsFileSystem::~WindowsFileSystem() {
  for (HANDLE& slot : slots_) {
    if (slot != INVALID_HANDLE_VALUE) CloseHandle(slot);
  }
  EndTurn();
}

bool WindowsFileSystem::TakeTurn() {
  if (HoldsTurn()) return true;
  for (;;) {
    // FILE_ADD_FILE is the folder's write access; sharing only reading and
    // deleting, the handle keeps every other such open out while it lives.
    turn_ = CreateFileW(L".", FILE_ADD_FILE,
                        FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (turn_ != INVALID_HANDLE_VALUE) return true;
    if (GetLastError() != ERROR_SHARING_VIOLATION) return true;
    HANDLE event = CtrlBreakEvent();
    if (event != nullptr) {
      if (WaitForSingleObject(event, kTurnRetryMs) == WAIT_OBJECT_0) {
        // The Ctrl-C was the wait's: it is no Break at the next prompt.
        ClearCtrlBreak();
        return false;
      }
    } else {
      Sleep(kTurnRetryMs);
    }
  }
}

void WindowsFileSystem::EndTurn() {
  if (!HoldsTurn()) return;
  CloseHandle(turn_);
  turn_ = INVALID_HANDLE_VALUE;
}

Failure WindowsFileSystem::Create(const char* name, FileHandle* handle) {
  *handle = -1;
  wchar_t wide[kMaxName];
  if (!WideName(name, wide)) return Failure::kBadFileNameOrNumber;
  int slot = 0;
  while (slot < kSlots && slots_[slot] != INVALID_HANDLE_VALUE) ++slot;
  if (slot == kSlots) return Failure::kTooManyFiles;
  turn_given_up_ = !TakeTurn();
  if (turn_given_up_) {
    *handle = kNowhere;
    return Failure::kNone;
  }

  // Looked at before opening: an open for writing may succeed on a folder,
  // and truncate a read-only file, where the system does not enforce it.
  const DWORD attributes = GetFileAttributesW(wide);
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    const DWORD refusal = RefusalOfAttributes(attributes);
    if (refusal != 0)
      return FailureFromWin32Error(refusal, SystemStep::kCreate);
  } else {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) {
      return FailureFromWin32Error(error, SystemStep::kCreate);
    }
  }

  // Opened without truncating, so that an existing file is judged by its
  // handle before a byte of it is lost.
  HANDLE file = CreateFileW(
      wide, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
      nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return FailureFromWin32Error(GetLastError(), SystemStep::kCreate);
  }
  const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  BY_HANDLE_FILE_INFORMATION information = {};
  DWORD error = 0;
  if (!Identify(file, &information)) {
    error = GetLastError();
  } else if (existed) {
    error = RefusalOfAttributes(information.dwFileAttributes);
    // Another name of the same file: writing here would change that one.
    if (error == 0 && information.nNumberOfLinks > 1) {
      error = ERROR_ACCESS_DENIED;
    }
    if (error == 0 && !SetEndOfFile(file)) error = GetLastError();
  }
  if (error != 0) {
    CloseHandle(file);
    return FailureFromWin32Error(error, SystemStep::kCreate);
  }
  created_known_ = true;
  created_ = information;
  RememberLeftover(wide, information);
  slots_[slot] = file;
  *handle = static_cast<FileHandle>(slot);
  return Failure::kNone;
}

Failure WindowsFileSystem::Write(FileHandle handle, const uint8_t* bytes,
                                 uint16_t count) {
  if (handle == kNowhere) return Failure::kNone;
  if (handle < 0 || handle >= kSlots ||
      slots_[handle] == INVALID_HANDLE_VALUE) {
    return Failure::kBadFileNameOrNumber;
  }
  DWORD done = 0;
  while (done < count) {
    DWORD written = 0;
    if (!WriteFile(slots_[handle], bytes + done, count - done, &written,
                   nullptr)) {
      return FailureFromWin32Error(GetLastError(), SystemStep::kWrite);
    }
    if (written == 0) {
      return FailureFromWin32Error(ERROR_DISK_FULL, SystemStep::kWrite);
    }
    done += written;
  }
  return Failure::kNone;
}

Failure WindowsFileSystem::Close(FileHandle handle) {
  if (handle < 0 || handle >= kSlots ||
      slots_[handle] == INVALID_HANDLE_VALUE) {
    return Failure::kNone;
  }
  HANDLE file = slots_[handle];
  slots_[handle] = INVALID_HANDLE_VALUE;
  if (CloseHandle(file)) return Failure::kNone;
  return FailureFromWin32Error(GetLastError(), SystemStep::kClose);
}

bool WindowsFileSystem::IsCreatedFile(const wchar_t* name) const {
  BY_HANDLE_FILE_INFORMATION information = {};
  return created_known_ && IdentifyName(name, &information) &&
         SameFile(information, created_);
}

Failure WindowsFileSystem::Delete(const char* name) {
  if (turn_given_up_) {
    turn_given_up_ = false;
    return Failure::kNone;
  }
  wchar_t wide[kMaxName];
  if (!WideName(name, wide)) return Failure::kBadFileNameOrNumber;
  if (!TakeTurn()) return Failure::kNone;  // given up: nothing is touched
  DWORD error = 0;
  const DWORD attributes = GetFileAttributesW(wide);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    error = GetLastError();
  } else if (IsCreatedFile(wide)) {
    // The program's own file goes whatever a reader did to it meanwhile.
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      SetFileAttributesW(wide, attributes & ~FILE_ATTRIBUTE_READONLY);
    }
  } else {
    error = RefusalOfAttributes(attributes);
  }
  if (error == 0 && !DeleteFileW(wide)) error = GetLastError();
  // Once deleted or gone, it is not removed on the way out either.
  if (created_known_ && (error == 0 || error == ERROR_FILE_NOT_FOUND)) {
    created_known_ = false;
    InterlockedExchange(&leftover_known, 0);
  }
  EndTurn();
  return FailureFromWin32Error(error, SystemStep::kDelete);
}

}  // namespace morvelin
