#ifndef MORVELIN_PLATFORM_WINDOWS_FAILURE_H_
#define MORVELIN_PLATFORM_WINDOWS_FAILURE_H_

#include <cstdint>

#include "console/failure.h"

namespace morvelin {

// The system step a Win32 error came from: starting a program fails in its
// own two ways, whatever the error.
enum class Win32Step : uint8_t {
  kCreate,
  kWrite,
  kClose,
  kDelete,
  kSpawn,
};

// The failure the program reports for a GetLastError() value; 0 is none.
// Codes 1 to 0x27 mean what they meant under DOS and are read as there.
Failure FailureFromWin32Error(uint32_t error, Win32Step step);

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_WINDOWS_FAILURE_H_
