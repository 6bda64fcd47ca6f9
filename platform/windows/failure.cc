#include "platform/windows/failure.h"

#include "platform/common/error_codes.h"

namespace morvelin {
namespace {

// Error numbers as <winerror.h> has them, spelt out so that this mapping
// stays a plain table that builds and is tested without the system headers.
constexpr uint32_t kNotEnoughMemory = 8;
constexpr uint32_t kOutOfMemoryError = 14;  // reserved under DOS
constexpr uint32_t kLastDosCode = 0x27;
constexpr uint32_t kFileExists = 80;
constexpr uint32_t kInvalidParameter = 87;
constexpr uint32_t kDiskFullError = 112;
constexpr uint32_t kInvalidName = 123;
constexpr uint32_t kBadPathname = 161;
constexpr uint32_t kAlreadyExists = 183;
constexpr uint32_t kFilenameTooLong = 206;
constexpr uint32_t kDirectoryNameInvalid = 267;
constexpr uint32_t kNoSystemResources = 1450;
constexpr uint32_t kCommitmentLimit = 1455;
constexpr uint32_t kNotEnoughQuota = 1816;
constexpr uint32_t kCantAccessFile = 1920;
constexpr uint32_t kCantResolveFilename = 1921;
constexpr uint32_t kDeviceNotConnected = 1167;
constexpr uint32_t kIoDevice = 1117;

bool IsShortOfMemory(uint32_t error) {
  return error == kNotEnoughMemory || error == kOutOfMemoryError ||
         error == kNoSystemResources || error == kCommitmentLimit ||
         error == kNotEnoughQuota;
}

}  // namespace

Failure FailureFromWin32Error(uint32_t error, SystemStep step) {
  if (error == 0) return Failure::kNone;
  if (step == SystemStep::kSpawn) {
    return IsShortOfMemory(error) ? Failure::kOutOfMemory
                                  : Failure::kIllegalFunctionCall;
  }
  if (IsShortOfMemory(error)) return Failure::kOutOfMemory;
  if (error <= kLastDosCode) {
    const Failure failure = FileFailureOfDosError(static_cast<uint16_t>(error));
    // Creating never looks for a file that must be there: a name that
    // cannot be found is a path that cannot be.
    if (failure == Failure::kFileNotFound && step != SystemStep::kDelete) {
      return Failure::kPathNotFound;
    }
    return failure;
  }
  switch (error) {
    case kDiskFullError:
      return Failure::kDiskFull;
    case kInvalidName:
      return Failure::kBadFileNameOrNumber;
    case kBadPathname:
    case kFilenameTooLong:
    case kDirectoryNameInvalid:
      return Failure::kPathNotFound;
    case kFileExists:
    case kAlreadyExists:
    case kCantAccessFile:
    case kCantResolveFilename:
      return Failure::kPathFileAccessError;
    case kDeviceNotConnected:
      return Failure::kDiskNotReady;
    case kInvalidParameter:
      return Failure::kIllegalFunctionCall;
    case kIoDevice:
    default:
      return Failure::kDeviceIoError;
  }
}

}  // namespace morvelin
