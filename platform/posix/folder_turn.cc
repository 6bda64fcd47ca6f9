#include "platform/posix/folder_turn.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <cstdint>

#include "platform/posix/signals.h"

namespace morvelin {
namespace {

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

}  // namespace

void FolderTurn::Take() {
  taken_ = true;
  given_up_ = false;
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
    fd_ = directory;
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
    fd_ = directory;
    return;
  }
  close(directory);
  given_up_ = wait == LockWait::kInterrupted;
}

void FolderTurn::End() {
  // Closing the only descriptor of the directory releases the lock.
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  taken_ = false;
  given_up_ = false;
}

void FolderTurn::DropLock() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

}  // namespace morvelin
