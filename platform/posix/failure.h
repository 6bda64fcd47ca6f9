#ifndef MORVELIN_PLATFORM_POSIX_FAILURE_H_
#define MORVELIN_PLATFORM_POSIX_FAILURE_H_

#include "console/failure.h"
#include "platform/common/system_step.h"

namespace morvelin {

// The failure the program reports for an errno; 0 is no failure.
Failure FailureFromErrno(int error, SystemStep step);

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_POSIX_FAILURE_H_
