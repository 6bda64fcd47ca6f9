#ifndef MORVELIN_PLATFORM_WINDOWS_FAILURE_H_
#define MORVELIN_PLATFORM_WINDOWS_FAILURE_H_

#include <cstdint>

#include "console/failure.h"
#include "platform/common/system_step.h"

namespace morvelin {

// The failure the program reports for a GetLastError() value; 0 is none.
// Codes 1 to 0x27 mean what they meant under DOS and are read as there.
Failure FailureFromWin32Error(uint32_t error, SystemStep step);

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_WINDOWS_FAILURE_H_
