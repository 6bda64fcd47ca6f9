#include "platform/common/write_all.h"

#include <errno.h>
#include <sys/select.h>
#include <unistd.h>

namespace morvelin {
namespace {

// For an output that another program left non-blocking: wait until it
// takes more. select() is async-signal-safe, as WriteAll must be.
bool WaitWritable(int fd) {
  fd_set writable;
  FD_ZERO(&writable);
  FD_SET(fd, &writable);
  const int ready = select(fd + 1, nullptr, &writable, nullptr, nullptr);
  return ready > 0 || (ready < 0 && errno == EINTR);
}

}  // namespace

int WriteAll(int fd, const void* bytes, size_t count) {
  const char* next = static_cast<const char*>(bytes);
  while (count > 0) {
    const ssize_t written = write(fd, next, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      if ((errno == EAGAIN || errno == EWOULDBLOCK) && WaitWritable(fd)) {
        continue;
      }
      return errno;
    }
    if (written == 0) return EIO;
    next += written;
    count -= static_cast<size_t>(written);
  }
  return 0;
}

}  // namespace morvelin
