#ifndef MORVELIN_PLATFORM_DOS_FILES_H_
#define MORVELIN_PLATFORM_DOS_FILES_H_

#include <cstdint>

#include "console/file_system.h"
#include "platform/dos/critical_error_hook.h"
#include "platform/dos/interrupts.h"

namespace morvelin {

// Files through DOS handles (INT 21h functions 3Ch, 40h, 3Eh, 41h), named
// relative to the current drive and directory.
class DosFileSystem final : public FileSystem {
 public:
  explicit DosFileSystem(CriticalErrorHook& critical_errors)
      : critical_errors_(critical_errors) {}

  Failure Create(const char* name, FileHandle* handle) override;
  Failure Write(FileHandle handle, const uint8_t* bytes,
                uint16_t count) override;
  Failure Close(FileHandle handle) override;
  Failure Delete(const char* name) override;

 private:
  // Runs a DOS file function; on an error, the failure it stands for.
  Failure Call(Registers* r);

  CriticalErrorHook& critical_errors_;
};

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_DOS_FILES_H_
