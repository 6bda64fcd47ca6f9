#ifndef MORVELIN_PLATFORM_POSIX_FILES_H_
#define MORVELIN_PLATFORM_POSIX_FILES_H_

#include <sys/types.h>

#include "console/file_system.h"
#include "platform/posix/folder_turn.h"
#include "platform/posix/terminal_mode.h"

namespace morvelin {

// Files in the current directory. Nothing is ever done through a symbolic
// link, and a read-only file is neither overwritten nor deleted, as on a
// DOS disk: both are a "Path/File access error"; so is a file with more
// than one name (a hard link), whose other names would see the change. The
// file created last is remembered until it is deleted, so that it can be
// removed however the program ends (RemoveLeftoverFile); that file itself
// is deleted even when the umask made it read-only, or when another name
// was given to it meanwhile. From a Create until the next Delete the
// program holds the folder's turn (folder_turn.h); a turn given up makes
// the rest of the hand-off do nothing and report nothing.
class PosixFileSystem final : public FileSystem {
 public:
  explicit PosixFileSystem(TerminalMode* mode = nullptr) : turn_(mode) {}
  PosixFileSystem(const PosixFileSystem&) = delete;
  PosixFileSystem& operator=(const PosixFileSystem&) = delete;

  Failure Create(const char* name, FileHandle* handle) override;
  Failure Write(FileHandle handle, const uint8_t* bytes,
                uint16_t count) override;
  // Closing a handle that is not open does nothing and is no failure.
  Failure Close(FileHandle handle) override;
  Failure Delete(const char* name) override;

  // From a Create whose wait for the turn Break ended until the next
  // Delete.
  bool TurnGivenUp() const { return turn_.GivenUp(); }
  // Holds the directory's lock.
  bool HoldsTurn() const { return turn_.HoldsLock(); }

 private:
  FolderTurn turn_;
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
// of one name that is not read-only, or it is the remembered file itself
// (same name, device and inode), which this process created and may delete
// even when a umask left it without a write bit or it has been given
// another name. Otherwise the errno that refuses it
// (ENOENT when it is gone, EACCES when it is not ours to delete).
// Async-signal-safe.
int CheckDeletable(const char* name);

// Deletes the remembered file if it may be deleted, and forgets it.
// Async-signal-safe.
void RemoveLeftoverFile();

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_POSIX_FILES_H_
