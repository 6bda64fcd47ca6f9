#include "platform/posix/files.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "platform/common/write_all.h"
#include "platform/posix/failure.h"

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

// The handle of a hand-off whose turn was given up: writing to it and
// closing it do nothing. Never a real descriptor (Create refuses those).
constexpr FileHandle kNowhere = INT16_MAX;

// What stands in the way of creating or overwriting `name`: 0 for nothing
// there or a writable regular file with no other name. Checked before
// opening because open() would truncate a read-only file for root, and
// would wait forever on a FIFO.
int CheckCreatable(const char* name) {
  struct stat status;
  if (lstat(name, &status) != 0) return errno == ENOENT ? 0 : errno;
  if (S_ISLNK(status.st_mode)) return ELOOP;
  if (S_ISDIR(status.st_mode)) return EISDIR;
  if (!S_ISREG(status.st_mode)) return EACCES;
  if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return EACCES;
  if (status.st_nlink > 1) return EACCES;
  return 0;
}

// The same, for the file actually opened: it may have been replaced, or
// linked, since the look before.
int CheckOpened(int fd, struct stat* status) {
  if (fstat(fd, status) != 0) return errno;
  if (!S_ISREG(status->st_mode) || status->st_nlink > 1) return EACCES;
  return 0;
}

// The descriptor, or -1 with errno set. O_NONBLOCK: a FIFO put there after
// the look does not hold the program up.
int OpenForWriting(const char* name) {
  int fd;
  do {
    fd = open(name, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
              0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool SameName(const char* a, const char* b) {
  return a != nullptr && b != nullptr && strcmp(a, b) == 0;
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
  // Another name for the file would lose what it holds.
  if (status.st_nlink > 1) return EACCES;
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

Failure PosixFileSystem::Create(const char* name, FileHandle* handle) {
  *handle = -1;
  if (!turn_.Taken()) turn_.Take();
  if (turn_.GivenUp()) {
    *handle = kNowhere;
    return Failure::kNone;
  }
  const int refusal = CheckCreatable(name);
  if (refusal != 0) return FailureFromErrno(refusal, SystemStep::kCreate);
  // Not truncated until it is known to be a file of one name.
  int fd = OpenForWriting(name);
  // The speech file matters more than taking turns: a last descriptor held
  // by the directory's lock goes to the file, as on a file system without
  // locks.
  if (fd < 0 && (errno == EMFILE || errno == ENFILE) && turn_.HoldsLock()) {
    turn_.DropLock();
    fd = OpenForWriting(name);
  }
  if (fd < 0) return FailureFromErrno(errno, SystemStep::kCreate);
  if (fd >= kNowhere) {
    close(fd);
    return Failure::kTooManyFiles;
  }
  struct stat created = {};
  int error = CheckOpened(fd, &created);
  // Only a file with something in it is truncated: on ext4 truncating
  // even an empty file makes its close and deletion several times slower.
  if (error == 0 && created.st_size > 0) {
    while (ftruncate(fd, 0) != 0) {
      if (errno != EINTR) {
        error = errno;
        break;
      }
    }
  }
  if (error != 0) {
    close(fd);
    return FailureFromErrno(error, SystemStep::kCreate);
  }
  RememberLeftoverFile(name, created.st_dev, created.st_ino);
  *handle = static_cast<FileHandle>(fd);
  return Failure::kNone;
}

Failure PosixFileSystem::Write(FileHandle handle, const uint8_t* bytes,
                               uint16_t count) {
  if (handle == kNowhere) return Failure::kNone;
  if (handle < 0) return Failure::kBadFileNameOrNumber;
  return FailureFromErrno(WriteAll(handle, bytes, count), SystemStep::kWrite);
}

Failure PosixFileSystem::Close(FileHandle handle) {
  if (handle < 0 || handle == kNowhere) return Failure::kNone;
  // Closed once: after EINTR the descriptor is released all the same on
  // Linux, and closing it again could close somebody else's.
  if (close(handle) == 0) return Failure::kNone;
  if (errno == EINTR || errno == EBADF) return Failure::kNone;
  return FailureFromErrno(errno, SystemStep::kClose);
}

Failure PosixFileSystem::Delete(const char* name) {
  if (turn_.GivenUp()) {
    turn_.End();
    return Failure::kNone;
  }
  const bool ours = SameName(name, LeftoverFile());
  // The file created in this hand-off may be deleted whatever its mode.
  int error = CheckDeletable(name);
  if (error == 0 && unlink(name) != 0) error = errno;
  // Once deleted, gone, or no longer a file the program may delete, it is
  // not removed on the way out either.
  if (ours && (error == 0 || error == ENOENT || error == EACCES)) {
    ForgetLeftoverFile();
  }
  turn_.End();
  return FailureFromErrno(error, SystemStep::kDelete);
}

}  // namespace morvelin
