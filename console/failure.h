#ifndef MORVELIN_CONSOLE_FAILURE_H_
#define MORVELIN_CONSOLE_FAILURE_H_

#include <cstdint>

namespace morvelin {

// Every way a platform service can fail, as the program reports it. Each
// backend maps its own error codes (errno, DOS error numbers) onto these.
enum class Failure : uint8_t {
  kNone = 0,
  kPermissionDenied,
  kPathFileAccessError,
  kTooManyFiles,
  kPathNotFound,
  kDiskNotReady,
  kDiskMediaError,
  kDeviceFault,
  kDeviceIoError,
  kBadFileNameOrNumber,
  kDiskFull,
  kOutOfMemory,
  kIllegalFunctionCall,
  kFileNotFound,
  kInputPastEndOfFile,
};

// The fixed text the fatal end and the tests show for a failure; "" for kNone.
const char* FailureMessage(Failure failure);

// The places in the program where a failure can arise. Each has a fixed
// address that the fatal end reports as segment:offset.
enum class FailureSite : uint8_t {
  kReadLine,
  kOpenSpeechFile,
  kWriteSpeechFile,
  kCloseSpeechFile,
  kRunReader,
  kDeleteSpeechFile,
  kSetTextWindow,
};

struct SiteAddress {
  uint16_t segment;
  uint16_t offset;
};

SiteAddress AddressOf(FailureSite site);

}  // namespace morvelin

#endif  // MORVELIN_CONSOLE_FAILURE_H_
