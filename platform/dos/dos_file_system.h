#ifndef MORVELIN_PLATFORM_DOS_DOS_FILE_SYSTEM_H_
#define MORVELIN_PLATFORM_DOS_DOS_FILE_SYSTEM_H_

#include "console/file_system.h"

namespace morvelin {

// Files through DOS handles (INT 21h functions 3Ch, 40h, 3Eh, 41h), named
// relative to the current drive and directory.
class DosFileSystem final : public FileSystem {
 public:
  Failure Create(const char* name, FileHandle* handle) override;
  Failure Write(FileHandle handle, const uint8_t* bytes,
                uint16_t count) override;
  Failure Close(FileHandle handle) override;
  Failure Delete(const char* name) override;
};

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_DOS_DOS_FILE_SYSTEM_H_
