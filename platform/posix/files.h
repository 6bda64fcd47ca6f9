#ifndef MORVELIN_PLATFORM_POSIX_FILES_H_
#define MORVELIN_PLATFORM_POSIX_FILES_H_

#include <sys/types.h>

#include "console/file_system.h"

namespace morvelin {

// Files in the current directory. Nothing is ever done through a symbolic
// link, and a read-only file is neither overwritten nor deleted, as on a
// DOS disk: both are a "Path/File access error". The file created last is
// remembered until it is deleted, so that it can be removed however the
// program ends (RemoveLeftoverFile); that file itself is deleted even when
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

// The file this process created and has not yet seen deleted (the speech
// file while a hand-off runs), so that every way out of the program, a
// fatal signal included, can remove it. One name at a time, with the device
// and inode number it was created as.
void RememberLeftoverFile(const char* name, dev_t device, ino_t inode);
void ForgetLeftoverFile();
// The remembered name, or nullptr.
const char* LeftoverFile();

// 0 if the file may be deleted: it is a regular file (not a symbolic link)
// that is not read-only, or it is the remembered file itself (same name,
// device and inode), which this process created and may delete even when a
// umask left it without a write bit. Otherwise the errno that refuses it
// (ENOENT when it is gone, EACCES when it is not ours to delete).
// Async-signal-safe.
int CheckDeletable(const char* name);

// Deletes the remembered file if it may be deleted, and forgets it.
// Async-signal-safe.
void RemoveLeftoverFile();

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_POSIX_FILES_H_
