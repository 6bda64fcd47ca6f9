#include "platform/posix/interrupt_flag.h"

#include <errno.h>
#include <sys/select.h>

namespace morvelin {
namespace {

volatile sig_atomic_t interrupted = 0;
bool installed = false;
sigset_t starting_mask;
// The mask inside a wait: the starting one with SIGINT let through.
sigset_t waiting_mask;
void (*before_wait_hook)() = nullptr;

void OnInterrupt(int) { interrupted = 1; }

}  // namespace

bool InstallInterruptFlag() {
  if (installed) return true;
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGINT);
  if (sigprocmask(SIG_BLOCK, &blocked, &starting_mask) != 0) return false;
  waiting_mask = starting_mask;
  sigdelset(&waiting_mask, SIGINT);
  struct sigaction action = {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a wait for a key returns EINTR and the flag is seen.
  action.sa_flags = 0;
  if (sigaction(SIGINT, &action, nullptr) != 0) {
    sigprocmask(SIG_SETMASK, &starting_mask, nullptr);
    return false;
  }
  installed = true;
  return true;
}

bool TakeInterrupt() {
  if (interrupted == 0) return false;
  interrupted = 0;
  return true;
}

void ClearInterrupt() { interrupted = 0; }

int WaitForInput(int fd, int timeout_ms) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(fd, &readable);
  timespec timeout = {};
  if (timeout_ms >= 0) {
    timeout.tv_sec = timeout_ms / 1000;
    timeout.tv_nsec = static_cast<long>(timeout_ms % 1000) * 1000000L;
  }
  if (before_wait_hook != nullptr) before_wait_hook();
  // select() rather than poll(): poll() does not work on terminals on every
  // system this builds for.
  return pselect(fd + 1, &readable, nullptr, nullptr,
                 timeout_ms >= 0 ? &timeout : nullptr,
                 installed ? &waiting_mask : nullptr);
}

const sigset_t* StartingSignalMask() {
  return installed ? &starting_mask : nullptr;
}

void SetBeforeWaitHook(void (*hook)()) { before_wait_hook = hook; }

}  // namespace morvelin
