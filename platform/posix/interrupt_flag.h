#ifndef MORVELIN_PLATFORM_POSIX_INTERRUPT_FLAG_H_
#define MORVELIN_PLATFORM_POSIX_INTERRUPT_FLAG_H_

namespace morvelin {

// A SIGINT from outside the terminal (kill -INT) counts as Break. The
// handler only sets a flag, and it is installed without SA_RESTART so that
// a read waiting for a key returns EINTR and the keyboard looks at the flag.
bool InstallInterruptFlag();
// True once per SIGINT received since the last call.
bool TakeInterrupt();
// Forgets an interrupt not yet taken.
void ClearInterrupt();

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_POSIX_INTERRUPT_FLAG_H_
