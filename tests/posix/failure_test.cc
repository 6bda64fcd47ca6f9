/*
 * Two tables drive FailureFromErrno, which turns an errno value and the step that met it into a
 * Failure. The first covers create, write, close and delete, the second the spawn step. Zero gives
 * kNone in both, and the step matters: ENOENT becomes kPathNotFound on create, kFileNotFound on
 * delete and kIllegalFunctionCall on spawn.
 */
#include "platform/posix/failure.h"

#include <errno.h>

#include "gtest/gtest.h"

namespace morvelin {
namespace {

TEST(ErrnoFailureTest, FileSteps) {
  struct Case {
    int error;
    SystemStep step;
    Failure failure;
  };
  // EROFS stands apart from EACCES and EPERM: a read-only file system is kPermissionDenied, the
  // other two are kPathFileAccessError.
  const Case cases[] = {
      {0, SystemStep::kCreate, Failure::kNone},
      {EROFS, SystemStep::kCreate, Failure::kPermissionDenied},
      {EROFS, SystemStep::kDelete, Failure::kPermissionDenied},
      {EACCES, SystemStep::kCreate, Failure::kPathFileAccessError},
      {EPERM, SystemStep::kDelete, Failure::kPathFileAccessError},
      {EISDIR, SystemStep::kCreate, Failure::kPathFileAccessError},
      {ELOOP, SystemStep::kCreate, Failure::kPathFileAccessError},
      {ETXTBSY, SystemStep::kCreate, Failure::kPathFileAccessError},
      {EEXIST, SystemStep::kCreate, Failure::kPathFileAccessError},
      {EMFILE, SystemStep::kCreate, Failure::kTooManyFiles},
      {ENFILE, SystemStep::kCreate, Failure::kTooManyFiles},
      {ENOENT, SystemStep::kCreate, Failure::kPathNotFound},
      {ENOTDIR, SystemStep::kCreate, Failure::kPathNotFound},
      {ENAMETOOLONG, SystemStep::kCreate, Failure::kPathNotFound},
      {ENOENT, SystemStep::kDelete, Failure::kFileNotFound},
      {ENOSPC, SystemStep::kWrite, Failure::kDiskFull},
      {EDQUOT, SystemStep::kClose, Failure::kDiskFull},
      {EIO, SystemStep::kWrite, Failure::kDeviceIoError},
      {EBADF, SystemStep::kWrite, Failure::kBadFileNameOrNumber},
      {ENXIO, SystemStep::kCreate, Failure::kDiskNotReady},
      {ENODEV, SystemStep::kCreate, Failure::kDiskNotReady},
      {EINVAL, SystemStep::kWrite, Failure::kDeviceIoError},
      // Past a file-size limit (ulimit -f): the file cannot grow.
      {EFBIG, SystemStep::kWrite, Failure::kDiskFull},
  };
  for (const Case& c : cases) {
    // A wrong row prints its errno and step number and the loop goes on, so one run shows all of
    // them.
    EXPECT_EQ(FailureFromErrno(c.error, c.step), c.failure)
        << "errno " << c.error << " step " << static_cast<int>(c.step);
  }
}

TEST(ErrnoFailureTest, SpawnFailures) {
  struct Case {
    int error;
    Failure failure;
  };
  // ENOENT, EACCES, ENOEXEC and E2BIG share one failure. EAGAIN, which fork reports at a process
  // limit, counts as kOutOfMemory like ENOMEM.
  const Case cases[] = {
      {0, Failure::kNone},
      {ENOENT, Failure::kIllegalFunctionCall},
      {EACCES, Failure::kIllegalFunctionCall},
      {ENOEXEC, Failure::kIllegalFunctionCall},
      {E2BIG, Failure::kIllegalFunctionCall},
      {ENOMEM, Failure::kOutOfMemory},
      {EAGAIN, Failure::kOutOfMemory},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FailureFromErrno(c.error, SystemStep::kSpawn), c.failure)
        << "errno " << c.error;
  }
}

}  // namespace
}  // namespace morvelin
