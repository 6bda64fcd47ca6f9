#include "platform/posix/leftover_file.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

namespace morvelin {
namespace {

// Written only by the main flow; a signal handler reads the name and the
// file's identity only while `remembered` is set, and the flag is set after
// they are complete.
char name_buffer[256];
dev_t remembered_device = 0;
ino_t remembered_inode = 0;
volatile sig_atomic_t remembered = 0;

bool IsRemembered(const char* name, const struct stat& status) {
  if (!remembered || status.st_dev != remembered_device ||
      status.st_ino != remembered_inode) {
    return false;
  }
  size_t i = 0;
  while (name[i] != '\0' && name[i] == name_buffer[i]) ++i;
  return name[i] == name_buffer[i];
}

}  // namespace

void RememberLeftoverFile(const char* name, dev_t device, ino_t inode) {
  remembered = 0;
  size_t length = 0;
  while (name[length] != '\0' && length + 1 < sizeof name_buffer) {
    name_buffer[length] = name[length];
    ++length;
  }
  name_buffer[length] = '\0';
  remembered_device = device;
  remembered_inode = inode;
  // Nothing above may be moved past the flag, for a handler's sake.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  remembered = 1;
}

void ForgetLeftoverFile() { remembered = 0; }

const char* LeftoverFile() { return remembered ? name_buffer : nullptr; }

int CheckDeletable(const char* name) {
  struct stat status;
  if (lstat(name, &status) != 0) return errno;
  if (!S_ISREG(status.st_mode)) return EACCES;
  if (IsRemembered(name, status)) return 0;
  // Read-only like a DOS file with its read-only attribute: no write bit at
  // all (which also holds for root, who may write anything), or none for us.
  if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return EACCES;
  if (faccessat(AT_FDCWD, name, W_OK, AT_EACCESS) != 0) return EACCES;
  return 0;
}

void RemoveLeftoverFile() {
  if (!remembered) return;
  const int saved_errno = errno;
  // Best effort: on the way out there is nobody left to tell.
  if (CheckDeletable(name_buffer) == 0) unlink(name_buffer);
  remembered = 0;
  errno = saved_errno;
}

}  // namespace morvelin
