// WriteAll for the Windows build: the C runtime's file descriptor stands
// for its system handle, which is written directly, so no text-mode
// translation ever touches the bytes.

#include "platform/common/write_all.h"

#include <errno.h>
#include <io.h>
#include <windows.h>

namespace morvelin {

int WriteAll(int fd, const void* bytes, size_t count) {
  const intptr_t os_handle = _get_osfhandle(fd);
  if (os_handle == -1) return EBADF;
  HANDLE handle = reinterpret_cast<HANDLE>(os_handle);
  const char* next = static_cast<const char*>(bytes);
  while (count > 0) {
    const DWORD chunk = count > 0x10000 ? 0x10000 : static_cast<DWORD>(count);
    DWORD written = 0;
    if (!WriteFile(handle, next, chunk, &written, nullptr)) {
      return GetLastError() == ERROR_DISK_FULL ? ENOSPC : EIO;
    }
    if (written == 0) return EIO;
    next += written;
    count -= written;
  }
  return 0;
}

}  // namespace morvelin
