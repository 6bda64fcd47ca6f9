#include "platform/posix/posix_file_system.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/errno_failure.h"
#include "platform/posix/leftover_file.h"
#include "platform/posix/write_all.h"

namespace morvelin {
namespace {

// What stands in the way of creating or overwriting `name`: 0 for nothing
// there or a writable regular file. Checked before opening because open()
// would truncate a read-only file for root, and would wait forever on a FIFO.
int CheckCreatable(const char* name) {
  struct stat status;
  if (lstat(name, &status) != 0) return errno == ENOENT ? 0 : errno;
  if (S_ISLNK(status.st_mode)) return ELOOP;
  if (S_ISDIR(status.st_mode)) return EISDIR;
  if (!S_ISREG(status.st_mode)) return EACCES;
  if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return EACCES;
  return 0;
}

bool SameName(const char* a, const char* b) {
  return a != nullptr && b != nullptr && strcmp(a, b) == 0;
}

}  // namespace

Failure PosixFileSystem::Create(const char* name, FileHandle* handle) {
  *handle = -1;
  const int refusal = CheckCreatable(name);
  if (refusal != 0) return FailureFromErrno(refusal, SystemStep::kCreate);
  int fd;
  do {
    fd =
        open(name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return FailureFromErrno(errno, SystemStep::kCreate);
  if (fd > INT16_MAX) {
    close(fd);
    return Failure::kTooManyFiles;
  }
  struct stat created = {};
  if (fstat(fd, &created) != 0) {
    const int error = errno;
    close(fd);
    return FailureFromErrno(error, SystemStep::kCreate);
  }
  RememberLeftoverFile(name, created.st_dev, created.st_ino);
  *handle = static_cast<FileHandle>(fd);
  return Failure::kNone;
}

Failure PosixFileSystem::Write(FileHandle handle, const uint8_t* bytes,
                               uint16_t count) {
  if (handle < 0) return Failure::kBadFileNameOrNumber;
  return FailureFromErrno(WriteAll(handle, bytes, count), SystemStep::kWrite);
}

Failure PosixFileSystem::Close(FileHandle handle) {
  if (handle < 0) return Failure::kNone;
  // Closed once: after EINTR the descriptor is released all the same on
  // Linux, and closing it again could close somebody else's.
  if (close(handle) == 0) return Failure::kNone;
  if (errno == EINTR || errno == EBADF) return Failure::kNone;
  return FailureFromErrno(errno, SystemStep::kClose);
}

Failure PosixFileSystem::Delete(const char* name) {
  const bool ours = SameName(name, LeftoverFile());
  // The file created in this hand-off may be deleted whatever its mode.
  int error = CheckDeletable(name);
  if (error == 0 && unlink(name) != 0) error = errno;
  // Once deleted, gone, or no longer a file the program may delete, it is
  // not removed on the way out either.
  if (ours && (error == 0 || error == ENOENT || error == EACCES)) {
    ForgetLeftoverFile();
  }
  return FailureFromErrno(error, SystemStep::kDelete);
}

}  // namespace morvelin
