#ifndef MORVELIN_PLATFORM_POSIX_INTERRUPT_FLAG_H_
#define MORVELIN_PLATFORM_POSIX_INTERRUPT_FLAG_H_

#include <signal.h>

namespace morvelin {

// A SIGINT from outside the terminal (kill -INT) counts as Break. The
// handler only sets a flag. Once installed, SIGINT is blocked except inside
// WaitForInput, which lets it through atomically with the wait: a SIGINT
// that comes after the keyboard looked at the flag, but before it started
// waiting, ends that wait instead of being noticed only after the next key.
bool InstallInterruptFlag();
// True once per SIGINT received since the last call.
bool TakeInterrupt();
// Forgets an interrupt not yet taken.
void ClearInterrupt();

// Waits until `fd` can be read, at most timeout_ms (negative: no limit),
// with SIGINT let through. The result is select()'s: 1 readable, 0 the
// time is up, -1 with errno EINTR when a signal came (look at the flag).
int WaitForInput(int fd, int timeout_ms);

// The signal mask the program started with, for a child program; null
// before InstallInterruptFlag.
const sigset_t* StartingSignalMask();

// For tests: called inside WaitForInput just before it waits.
void SetBeforeWaitHook(void (*hook)());

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_POSIX_INTERRUPT_FLAG_H_
