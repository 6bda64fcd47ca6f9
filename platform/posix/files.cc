#include "platform/posix/files.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/file.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <atomic>

#include "platform/common/write_all.h"
#include "platform/posix/failure.h"
#include "platform/posix/signals.h"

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

enum class LockWait : uint8_t { kLocked, kInterrupted, kFailed };

// A signal that came while blocked (SIGINT, between waits) is let in now.
void LetPendingSignalsIn() {
  const timespec now = {0, 0};
  pselect(0, nullptr, nullptr, nullptr, &now, WaitingSignalMask());
}

// The helper that takes the lock: it shares the directory's open file
// description with the program, and a flock belongs to that, so the lock
// it takes is the program's and stays when it exits. It ends with the
// program. The program's handlers are not for it.
[[noreturn]] void TakeLockAndExit(int directory, pid_t parent, int to_close) {
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    struct sigaction current = {};
    if (sigaction(signal_number, nullptr, &current) != 0) continue;
    if (current.sa_handler == SIG_IGN || current.sa_handler == SIG_DFL) {
      continue;
    }
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal_number, &fallback, nullptr);
  }
#if defined(__linux__)
  prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
  if (getppid() != parent) _exit(1);
  close(to_close);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  int result;
  do {
    result = flock(directory, LOCK_EX);
  } while (result != 0 && errno == EINTR);
  _exit(result == 0 ? 0 : 1);
}

// Waits for the lock on `directory` held by another program. The wait
// must block, yet answer Break: a blocking flock() cannot be entered
// atomically with letting SIGINT through, so a helper process waits in
// flock() and the program waits for the helper's end in pselect(), which
// lets SIGINT through atomically, as the keyboard's waits do. Without a
// helper (no process or descriptor to spare), a plain blocking flock(),
// which the fatal signals and a stop still get through.
LockWait WaitForLock(int directory) {
  for (;;) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) break;
    if (ends[0] >= FD_SETSIZE) {
      close(ends[0]);
      close(ends[1]);
      break;
    }
    sigset_t all;
    sigfillset(&all);
    sigset_t saved;
    sigprocmask(SIG_BLOCK, &all, &saved);
    const pid_t parent = getpid();
    const pid_t helper = fork();
    if (helper == 0) TakeLockAndExit(directory, parent, ends[0]);
    sigprocmask(SIG_SETMASK, &saved, nullptr);
    close(ends[1]);
    if (helper < 0) {
      close(ends[0]);
      break;
    }
    bool interrupted = false;
    for (;;) {
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(ends[0], &readable);
      const int ready = pselect(ends[0] + 1, &readable, nullptr, nullptr,
                                nullptr, WaitingSignalMask());
      if (ready > 0) break;  // the helper has ended
      if (ready < 0 && errno == EINTR) {
        if (!TakeInterrupt()) continue;
        interrupted = true;
      }
      kill(helper, SIGKILL);
      break;
    }
    while (waitpid(helper, nullptr, 0) < 0 && errno == EINTR) {
    }
    close(ends[0]);
    // A Ctrl-C ends the helper too; the program's SIGINT may still wait.
    if (!interrupted) {
      LetPendingSignalsIn();
      interrupted = TakeInterrupt();
    }
    if (interrupted) return LockWait::kInterrupted;
    // Whether the helper got it, asked without waiting: the program's own
    // lock is no obstacle.
    int result;
    do {
      result = flock(directory, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) return LockWait::kLocked;
    if (errno != EWOULDBLOCK) return LockWait::kFailed;
    // The helper ended without it (killed from outside): once more.
  }
  int result;
  do {
    result = flock(directory, LOCK_EX);
  } while (result != 0 && errno == EINTR);
  return result == 0 ? LockWait::kLocked : LockWait::kFailed;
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

PosixFileSystem::~PosixFileSystem() { EndTurn(); }

void PosixFileSystem::TakeTurn() {
  in_turn_ = true;
  turn_given_up_ = false;
  int directory;
  do {
    directory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (directory < 0 && errno == EINTR);
  // A directory that cannot be opened for reading cannot be locked: no
  // turns, as on a file system without locks.
  if (directory < 0) return;
  int result;
  do {
    result = flock(directory, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) {
    turn_fd_ = directory;
    return;
  }
  if (errno != EWOULDBLOCK) {
    close(directory);  // ENOLCK, EOPNOTSUPP, ...: no locks here
    return;
  }
  const bool terminal = mode_ != nullptr && mode_->IsForeground();
  if (terminal) mode_->EnterChildMode();
  const LockWait wait = WaitForLock(directory);
  if (terminal && !mode_->EnterRaw()) mode_->EnterRaw();
  // A second Ctrl-C is no Break at the next prompt either.
  DiscardPendingInterrupt();
  if (wait == LockWait::kLocked) {
    turn_fd_ = directory;
    return;
  }
  close(directory);
  turn_given_up_ = wait == LockWait::kInterrupted;
}

void PosixFileSystem::EndTurn() {
  // Closing the only descriptor of the directory releases the lock.
  if (turn_fd_ >= 0) close(turn_fd_);
  turn_fd_ = -1;
  in_turn_ = false;
  turn_given_up_ = false;
}

Failure PosixFileSystem::Create(const char* name, FileHandle* handle) {
  *handle = -1;
  if (!in_turn_) TakeTurn();
  if (turn_given_up_) {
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
  if (fd < 0 && (errno == EMFILE || errno == ENFILE) && turn_fd_ >= 0) {
    close(turn_fd_);
    turn_fd_ = -1;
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
  if (turn_given_up_) {
    EndTurn();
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
  EndTurn();
  return FailureFromErrno(error, SystemStep::kDelete);
}

}  // namespace morvelin
