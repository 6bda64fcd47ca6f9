#ifndef MORVELIN_PLATFORM_POSIX_POSIX_FILE_SYSTEM_H_
#define MORVELIN_PLATFORM_POSIX_POSIX_FILE_SYSTEM_H_

#include "console/file_system.h"

namespace morvelin {

// Files in the current directory. Nothing is ever done through a symbolic
// link, and a read-only file is neither overwritten nor deleted, as on a
// DOS disk: both are a "Path/File access error". The file created last is
// remembered until it is deleted, so that it can be removed however the
// program ends (see leftover_file.h); that file itself is deleted even when
// the umask made it read-only.
class PosixFileSystem final : public FileSystem {
 public:
  Failure Create(const char* name, FileHandle* handle) override;
  Failure Write(FileHandle handle, const uint8_t* bytes,
                uint16_t count) override;
  // Closing a handle that is not open does nothing and is no failure.
  Failure Close(FileHandle handle) override;
  Failure Delete(const char* name) override;
};

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_POSIX_POSIX_FILE_SYSTEM_H_
