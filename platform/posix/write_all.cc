#include "platform/posix/write_all.h"

#include <errno.h>
#include <unistd.h>

namespace morvelin {

int WriteAll(int fd, const void* bytes, size_t count) {
  const char* next = static_cast<const char*>(bytes);
  while (count > 0) {
    const ssize_t written = write(fd, next, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return EIO;
    next += written;
    count -= static_cast<size_t>(written);
  }
  return 0;
}

}  // namespace morvelin
