#ifndef MORVELIN_PLATFORM_WEB_FILES_H_
#define MORVELIN_PLATFORM_WEB_FILES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "console/file_system.h"

namespace morvelin {

// The page's current directory: files held in memory for the run, gone
// with it. A handful of files and handles and 64 KiB in all, like a small
// disk: past them, the failures a full disk gives.
class WebFileSystem final : public FileSystem {
 public:
  static constexpr int kMaxFiles = 8;
  static constexpr int kMaxHandles = 8;
  static constexpr size_t kCapacity = 64 * 1024;

  Failure Create(const char* name, FileHandle* handle) override;
  Failure Write(FileHandle handle, const uint8_t* bytes,
                uint16_t count) override;
  Failure Close(FileHandle handle) override;
  Failure Delete(const char* name) override;

  // The whole of a file, for the reader; false if there is no such file.
  bool Read(const char* name, std::vector<uint8_t>* contents) const;

 private:
  struct File {
    std::string name;
    std::vector<uint8_t> contents;
  };
  File* Find(const char* name);
  const File* Find(const char* name) const;
  size_t BytesUsed() const;

  std::vector<File> files_;
  // Index into files_ of each open handle, -1 for a free one. A deleted
  // file's handles are closed with it.
  int open_[kMaxHandles] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_WEB_FILES_H_
