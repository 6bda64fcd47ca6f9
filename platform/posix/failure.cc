/*
 * Maps an errno, together with the step that met it, to one Failure; the step changes the answer
 * only for a spawn and for ENOENT on a delete.
 */
#include "platform/posix/failure.h"

#include <errno.h>

namespace morvelin {

Failure FailureFromErrno(int error, SystemStep step) {
  if (error == 0) return Failure::kNone;
  // Tested ahead of the switch, so a spawn that fails with ENOENT or EACCES never comes out as a
  // file error.
  if (step == SystemStep::kSpawn) {
    if (error == ENOMEM || error == EAGAIN) return Failure::kOutOfMemory;
    return Failure::kIllegalFunctionCall;
  }
  switch (error) {
    case EROFS:
      return Failure::kPermissionDenied;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ELOOP:
    case ETXTBSY:
    case EEXIST:
      return Failure::kPathFileAccessError;
    case EMFILE:
    case ENFILE:
      return Failure::kTooManyFiles;
    // An open() with O_CREAT makes a missing file, so ENOENT there points to the path instead.
    case ENOENT:
      return step == SystemStep::kDelete ? Failure::kFileNotFound
                                         : Failure::kPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
      return Failure::kPathNotFound;
    case ENOSPC:
    case EFBIG:  // a file-size limit (ulimit -f)
#if defined(EDQUOT)
    case EDQUOT:
#endif
      return Failure::kDiskFull;
    case EBADF:
      return Failure::kBadFileNameOrNumber;
    case ENXIO:
    case ENODEV:
      return Failure::kDiskNotReady;
    case EIO:
    default:
      return Failure::kDeviceIoError;
  }
}

}  // namespace morvelin
