/*
 * Checks how Win32 error codes become the program's own Failure values. The result depends on the
 * code and on the step that met it, so both are passed to FailureFromWin32Error in each check.
 * File steps are checked row by row from a table, while starting a program is checked apart,
 * because there the listed codes fold into just two failures. The codes are passed in directly, so
 * no full disk or missing drive is needed to run this.
 */
#include "platform/windows/failure.h"

#include <windows.h>

#include "gtest/gtest.h"

namespace morvelin {
namespace {

TEST(Win32FailureTest, FileSteps) {
  // One row: the code Windows gave, the step that was under way, and the failure expected from the
  // two together.
  struct Case {
    DWORD error;
    SystemStep step;
    Failure failure;
  };
  // Some codes appear with more than one step on purpose. ERROR_FILE_NOT_FOUND is kFileNotFound
  // for a delete but kPathNotFound for a create, since a create does not need the file to be there
  // and can only miss its folder. ERROR_PATH_NOT_FOUND gives kPathNotFound for both. A change to
  // one step's mapping should keep the rows of the other steps as they are.
  const Case cases[] = {
      {ERROR_SUCCESS, SystemStep::kCreate, Failure::kNone},
      // The codes DOS had, read as DOS read them.
      {ERROR_INVALID_FUNCTION, SystemStep::kCreate,
       Failure::kIllegalFunctionCall},
      {ERROR_FILE_NOT_FOUND, SystemStep::kDelete, Failure::kFileNotFound},
      {ERROR_FILE_NOT_FOUND, SystemStep::kCreate, Failure::kPathNotFound},
      {ERROR_PATH_NOT_FOUND, SystemStep::kCreate, Failure::kPathNotFound},
      {ERROR_PATH_NOT_FOUND, SystemStep::kDelete, Failure::kPathNotFound},
      {ERROR_TOO_MANY_OPEN_FILES, SystemStep::kCreate, Failure::kTooManyFiles},
      {ERROR_ACCESS_DENIED, SystemStep::kCreate, Failure::kPathFileAccessError},
      {ERROR_ACCESS_DENIED, SystemStep::kDelete, Failure::kPathFileAccessError},
      {ERROR_SHARING_VIOLATION, SystemStep::kDelete,
       Failure::kPathFileAccessError},
      {ERROR_LOCK_VIOLATION, SystemStep::kWrite, Failure::kPathFileAccessError},
      {ERROR_INVALID_HANDLE, SystemStep::kWrite, Failure::kBadFileNameOrNumber},
      {ERROR_NOT_ENOUGH_MEMORY, SystemStep::kCreate, Failure::kOutOfMemory},
      {ERROR_INVALID_DRIVE, SystemStep::kCreate, Failure::kPathNotFound},
      {ERROR_WRITE_PROTECT, SystemStep::kCreate, Failure::kPermissionDenied},
      {ERROR_WRITE_PROTECT, SystemStep::kClose, Failure::kPermissionDenied},
      {ERROR_NOT_READY, SystemStep::kWrite, Failure::kDiskNotReady},
      {ERROR_BAD_UNIT, SystemStep::kWrite, Failure::kDeviceIoError},
      {ERROR_CRC, SystemStep::kWrite, Failure::kDeviceIoError},
      {ERROR_WRITE_FAULT, SystemStep::kWrite, Failure::kDeviceFault},
      {ERROR_READ_FAULT, SystemStep::kWrite, Failure::kDeviceIoError},
      {ERROR_GEN_FAILURE, SystemStep::kClose, Failure::kDeviceIoError},
      {ERROR_HANDLE_DISK_FULL, SystemStep::kWrite, Failure::kDiskFull},
      // Reserved under DOS, short of memory under Windows.
      {ERROR_OUTOFMEMORY, SystemStep::kWrite, Failure::kOutOfMemory},
      // The codes DOS never had.
      {ERROR_DISK_FULL, SystemStep::kWrite, Failure::kDiskFull},
      {ERROR_DISK_FULL, SystemStep::kClose, Failure::kDiskFull},
      {ERROR_INVALID_NAME, SystemStep::kCreate, Failure::kBadFileNameOrNumber},
      {ERROR_BAD_PATHNAME, SystemStep::kCreate, Failure::kPathNotFound},
      {ERROR_FILENAME_EXCED_RANGE, SystemStep::kCreate, Failure::kPathNotFound},
      {ERROR_DIRECTORY, SystemStep::kCreate, Failure::kPathNotFound},
      {ERROR_FILE_EXISTS, SystemStep::kCreate, Failure::kPathFileAccessError},
      {ERROR_ALREADY_EXISTS, SystemStep::kCreate,
       Failure::kPathFileAccessError},
      {ERROR_CANT_RESOLVE_FILENAME, SystemStep::kCreate,
       Failure::kPathFileAccessError},
      {ERROR_DEVICE_NOT_CONNECTED, SystemStep::kWrite, Failure::kDiskNotReady},
      {ERROR_IO_DEVICE, SystemStep::kWrite, Failure::kDeviceIoError},
      {ERROR_NO_SYSTEM_RESOURCES, SystemStep::kWrite, Failure::kOutOfMemory},
      {ERROR_INVALID_PARAMETER, SystemStep::kCreate,
       Failure::kIllegalFunctionCall},
      {ERROR_NETNAME_DELETED, SystemStep::kWrite, Failure::kDeviceIoError},
  };
  for (const Case& c : cases) {
    // EXPECT lets the loop go on after a mismatch, so one run shows all the wrong rows. The rows
    // share this one line, so the message has to name the code and the step.
    EXPECT_EQ(FailureFromWin32Error(c.error, c.step), c.failure)
        << "error " << c.error << " step " << static_cast<int>(c.step);
  }
}

// The same code can mean something else here than in a file step: ERROR_FILE_NOT_FOUND is
// kFileNotFound for a delete and kIllegalFunctionCall for a spawn, and ERROR_DISK_FULL is
// kDiskFull for a write but kIllegalFunctionCall here.
TEST(Win32FailureTest, AProgramThatCannotStartIsShortOfMemoryOrIllegal) {
  for (DWORD error : {ERROR_NOT_ENOUGH_MEMORY, ERROR_OUTOFMEMORY,
                      ERROR_COMMITMENT_LIMIT, ERROR_NO_SYSTEM_RESOURCES}) {
    EXPECT_EQ(FailureFromWin32Error(error, SystemStep::kSpawn),
              Failure::kOutOfMemory)
        << error;
  }
  for (DWORD error :
       {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED,
        ERROR_BAD_EXE_FORMAT, ERROR_DISK_FULL, ERROR_INVALID_NAME}) {
    EXPECT_EQ(FailureFromWin32Error(error, SystemStep::kSpawn),
              Failure::kIllegalFunctionCall)
        << error;
  }
  // Zero is ERROR_SUCCESS, which must stay kNone and not fall in with the codes that become an
  // illegal call.
  EXPECT_EQ(FailureFromWin32Error(0, SystemStep::kSpawn), Failure::kNone);
}

}  // namespace
}  // namespace morvelin
