#include "platform/windows/failure.h"

#include <windows.h>

#include "gtest/gtest.h"

namespace morvelin {
namespace {

TEST(Win32FailureTest, FileSteps) {
  struct Case {
    DWORD error;
    Win32Step step;
    Failure failure;
  };
  const Case cases[] = {
      {ERROR_SUCCESS, Win32Step::kCreate, Failure::kNone},
      // The codes DOS had, read as DOS read them.
      {ERROR_INVALID_FUNCTION, Win32Step::kCreate,
       Failure::kIllegalFunctionCall},
      {ERROR_FILE_NOT_FOUND, Win32Step::kDelete, Failure::kFileNotFound},
      {ERROR_FILE_NOT_FOUND, Win32Step::kCreate, Failure::kPathNotFound},
      {ERROR_PATH_NOT_FOUND, Win32Step::kCreate, Failure::kPathNotFound},
      {ERROR_PATH_NOT_FOUND, Win32Step::kDelete, Failure::kPathNotFound},
      {ERROR_TOO_MANY_OPEN_FILES, Win32Step::kCreate, Failure::kTooManyFiles},
      {ERROR_ACCESS_DENIED, Win32Step::kCreate, Failure::kPathFileAccessError},
      {ERROR_ACCESS_DENIED, Win32Step::kDelete, Failure::kPathFileAccessError},
      {ERROR_SHARING_VIOLATION, Win32Step::kDelete,
       Failure::kPathFileAccessError},
      {ERROR_LOCK_VIOLATION, Win32Step::kWrite, Failure::kPathFileAccessError},
      {ERROR_INVALID_HANDLE, Win32Step::kWrite, Failure::kBadFileNameOrNumber},
      {ERROR_NOT_ENOUGH_MEMORY, Win32Step::kCreate, Failure::kOutOfMemory},
      {ERROR_INVALID_DRIVE, Win32Step::kCreate, Failure::kPathNotFound},
      {ERROR_WRITE_PROTECT, Win32Step::kCreate, Failure::kPermissionDenied},
      {ERROR_WRITE_PROTECT, Win32Step::kClose, Failure::kPermissionDenied},
      {ERROR_NOT_READY, Win32Step::kWrite, Failure::kDiskNotReady},
      {ERROR_BAD_UNIT, Win32Step::kWrite, Failure::kDeviceIoError},
      {ERROR_CRC, Win32Step::kWrite, Failure::kDeviceIoError},
      {ERROR_WRITE_FAULT, Win32Step::kWrite, Failure::kDeviceFault},
      {ERROR_READ_FAULT, Win32Step::kWrite, Failure::kDeviceIoError},
      {ERROR_GEN_FAILURE, Win32Step::kClose, Failure::kDeviceIoError},
      {ERROR_HANDLE_DISK_FULL, Win32Step::kWrite, Failure::kDiskFull},
      // Reserved under DOS, short of memory under Windows.
      {ERROR_OUTOFMEMORY, Win32Step::kWrite, Failure::kOutOfMemory},
      // The codes DOS never had.
      {ERROR_DISK_FULL, Win32Step::kWrite, Failure::kDiskFull},
      {ERROR_DISK_FULL, Win32Step::kClose, Failure::kDiskFull},
      {ERROR_INVALID_NAME, Win32Step::kCreate, Failure::kBadFileNameOrNumber},
      {ERROR_BAD_PATHNAME, Win32Step::kCreate, Failure::kPathNotFound},
      {ERROR_FILENAME_EXCED_RANGE, Win32Step::kCreate, Failure::kPathNotFound},
      {ERROR_DIRECTORY, Win32Step::kCreate, Failure::kPathNotFound},
      {ERROR_FILE_EXISTS, Win32Step::kCreate, Failure::kPathFileAccessError},
      {ERROR_ALREADY_EXISTS, Win32Step::kCreate, Failure::kPathFileAccessError},
      {ERROR_CANT_RESOLVE_FILENAME, Win32Step::kCreate,
       Failure::kPathFileAccessError},
      {ERROR_DEVICE_NOT_CONNECTED, Win32Step::kWrite, Failure::kDiskNotReady},
      {ERROR_IO_DEVICE, Win32Step::kWrite, Failure::kDeviceIoError},
      {ERROR_NO_SYSTEM_RESOURCES, Win32Step::kWrite, Failure::kOutOfMemory},
      {ERROR_INVALID_PARAMETER, Win32Step::kCreate,
       Failure::kIllegalFunctionCall},
      {ERROR_NETNAME_DELETED, Win32Step::kWrite, Failure::kDeviceIoError},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FailureFromWin32Error(c.error, c.step), c.failure)
        << "error " << c.error << " step " << static_cast<int>(c.step);
  }
}

TEST(Win32FailureTest, AProgramThatCannotStartIsShortOfMemoryOrIllegal) {
  for (DWORD error : {ERROR_NOT_ENOUGH_MEMORY, ERROR_OUTOFMEMORY,
                      ERROR_COMMITMENT_LIMIT, ERROR_NO_SYSTEM_RESOURCES}) {
    EXPECT_EQ(FailureFromWin32Error(error, Win32Step::kSpawn),
              Failure::kOutOfMemory)
        << error;
  }
  for (DWORD error :
       {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED,
        ERROR_BAD_EXE_FORMAT, ERROR_DISK_FULL, ERROR_INVALID_NAME}) {
    EXPECT_EQ(FailureFromWin32Error(error, Win32Step::kSpawn),
              Failure::kIllegalFunctionCall)
        << error;
  }
  EXPECT_EQ(FailureFromWin32Error(0, Win32Step::kSpawn), Failure::kNone);
}

}  // namespace
}  // namespace morvelin
