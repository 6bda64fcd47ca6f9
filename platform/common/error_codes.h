#ifndef MORVELIN_PLATFORM_COMMON_ERROR_CODES_H_
#define MORVELIN_PLATFORM_COMMON_ERROR_CODES_H_

#include <cstdint>

#include "console/failure.h"

namespace morvelin {

// The failure a DOS error code of a file function stands for.
Failure FileFailureOfDosError(uint16_t error);

// The failure of an EXEC (INT 21h AX=4B00h) that could not start the child.
Failure ExecFailureOfDosError(uint16_t error);

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_COMMON_ERROR_CODES_H_
