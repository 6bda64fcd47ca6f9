#ifndef MORVELIN_CONSOLE_OUTPUT_FILE_H_
#define MORVELIN_CONSOLE_OUTPUT_FILE_H_

#include <cstdint>

#include "console/failure.h"
#include "console/file_system.h"
#include "console/text.h"

namespace morvelin {

// A file opened for sequential output through a 512-byte buffer: writes
// collect in the buffer and reach the disk when it fills or when the file is
// closed, so a short text goes out in one piece at Close().
class OutputFile {
 public:
  static constexpr uint16_t kBufferSize = 512;

  explicit OutputFile(FileSystem& files) : files_(files) {}

  // Creates or overwrites the file. A file still open is closed first.
  Failure Open(const char* name);
  // The text's bytes, then CR LF if `line_end`. kBadFileNameOrNumber when no
  // file is open.
  Failure Write(const Text& text, bool line_end);
  // Writes what is buffered and releases the file, even when that fails.
  // Closing when no file is open does nothing.
  Failure Close();
  bool IsOpen() const { return open_; }

 private:
  Failure Put(uint8_t byte);
  Failure FlushBuffer();

  FileSystem& files_;
  FileHandle handle_ = -1;
  bool open_ = false;
  uint16_t buffered_ = 0;
  uint8_t buffer_[kBufferSize];
};

}  // namespace morvelin

#endif  // MORVELIN_CONSOLE_OUTPUT_FILE_H_
