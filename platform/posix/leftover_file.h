#ifndef MORVELIN_PLATFORM_POSIX_LEFTOVER_FILE_H_
#define MORVELIN_PLATFORM_POSIX_LEFTOVER_FILE_H_

#include <sys/types.h>

namespace morvelin {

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

#endif  // MORVELIN_PLATFORM_POSIX_LEFTOVER_FILE_H_
