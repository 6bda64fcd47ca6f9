#ifndef MORVELIN_PLATFORM_POSIX_FAILURE_H_
#define MORVELIN_PLATFORM_POSIX_FAILURE_H_

#include "console/failure.h"

namespace morvelin {

// The system step an errno came from; some errors mean different things on
// different steps (ENOENT: path not found on create, file not found on
// delete, a missing interpreter on spawn).
enum class SystemStep : uint8_t {
  kCreate,
  kWrite,
  kClose,
  kDelete,
  kSpawn,
};

// The failure the program reports for an errno; 0 is no failure.
Failure FailureFromErrno(int error, SystemStep step);

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_POSIX_FAILURE_H_
