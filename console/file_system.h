#ifndef MORVELIN_CONSOLE_FILE_SYSTEM_H_
#define MORVELIN_CONSOLE_FILE_SYSTEM_H_

#include <cstdint>

#include "console/failure.h"

namespace morvelin {

using FileHandle = int16_t;

// Files in the current directory, named without a path.
class FileSystem {
 public:
  // Creates the file, or truncates an existing one, for writing.
  virtual Failure Create(const char* name, FileHandle* handle) = 0;
  // Writes every byte or fails.
  virtual Failure Write(FileHandle handle, const uint8_t* bytes,
                        uint16_t count) = 0;
  // Releases the handle even when it reports a failure.
  virtual Failure Close(FileHandle handle) = 0;
  virtual Failure Delete(const char* name) = 0;

 protected:
  ~FileSystem() = default;
};

}  // namespace morvelin

#endif  // MORVELIN_CONSOLE_FILE_SYSTEM_H_
