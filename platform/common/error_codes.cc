#include "platform/common/error_codes.h"

namespace morvelin {

Failure FileFailureOfDosError(uint16_t error) {
  switch (error) {
    case 0x01:  // invalid function
      return Failure::kIllegalFunctionCall;
    case 0x02:  // file not found
      return Failure::kFileNotFound;
    case 0x03:  // path not found
    case 0x0F:  // invalid drive
      return Failure::kPathNotFound;
    case 0x04:  // too many open files
      return Failure::kTooManyFiles;
    case 0x05:  // access denied
    case 0x20:  // sharing violation
    case 0x21:  // lock violation
      return Failure::kPathFileAccessError;
    case 0x06:  // invalid handle
      return Failure::kBadFileNameOrNumber;
    case 0x08:  // insufficient memory
      return Failure::kOutOfMemory;
    case 0x13:  // write-protected disk
      return Failure::kPermissionDenied;
    case 0x15:  // drive not ready
      return Failure::kDiskNotReady;
    case 0x1A:  // unknown media type
      return Failure::kDiskMediaError;
    case 0x1D:  // write fault
      return Failure::kDeviceFault;
    case 0x27:  // disk full
      return Failure::kDiskFull;
    default:  // CRC, seek, sector not found, general failure, ...
      return Failure::kDeviceIoError;
  }
}

Failure ExecFailureOfDosError(uint16_t error) {
  return error == 0x08 ? Failure::kOutOfMemory : Failure::kIllegalFunctionCall;
}

}  // namespace morvelin
