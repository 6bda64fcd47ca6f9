#ifndef MORVELIN_PLATFORM_WINDOWS_FILES_H_
#define MORVELIN_PLATFORM_WINDOWS_FILES_H_

#include <windows.h>

#include "console/file_system.h"

namespace morvelin {

// Deletes the file the program created last and has not deleted yet (the
// speech file while a hand-off runs), if it is still that file: for the
// way out when the console is closed or the session ends. Safe to call
// from the console's signal thread.
void RemoveLeftoverFile();

// Files in the current folder. A read-only file, a folder, or a link of any
// kind (a reparse point, or a file with more than one hard link) is neither
// overwritten nor deleted: each is a "Path/File access error". The file
// this program created is deleted even when it has become read-only or a
// reader linked it meanwhile.
//
// Two programs in one folder take turns: from Create to Delete the program
// holds a handle of the current folder that shares no write access, so a
// second program's open of it fails until the first lets go, and the second
// waits, showing nothing. A Ctrl-C ends that wait and gives up the hand-off:
// the text is skipped without a notice, nothing is touched until the next
// Delete, and the Ctrl-C is no Break at the next prompt.
class WindowsFileSystem final : public FileSystem {
 public:
  WindowsFileSystem();
  ~WindowsFileSystem();
  WindowsFileSystem(const WindowsFileSystem&) = delete;
  WindowsFileSystem& operator=(const WindowsFileSystem&) = delete;

  Failure Create(const char* name, FileHandle* handle) override;
  Failure Write(FileHandle handle, const uint8_t* bytes,
                uint16_t count) override;
  // Closing a handle that is not open does nothing and is no failure.
  Failure Close(FileHandle handle) override;
  Failure Delete(const char* name) override;

  // From a Create whose wait for the turn a Ctrl-C ended until the next
  // Delete.
  bool TurnGivenUp() const { return turn_given_up_; }
  // For tests: whether the turn is held now.
  bool HoldsTurn() const { return turn_ != INVALID_HANDLE_VALUE; }

 private:
  static constexpr int kSlots = 4;

  // False when a Ctrl-C ended the wait. A folder that cannot be opened at
  // all (no right to) gives no turn to take, and the step goes on.
  bool TakeTurn();
  void EndTurn();
  bool IsCreatedFile(const wchar_t* name) const;

  HANDLE turn_ = INVALID_HANDLE_VALUE;
  bool turn_given_up_ = false;
  HANDLE slots_[kSlots];
  // Who the file created last is: its volume and file index.
  bool created_known_ = false;
  BY_HANDLE_FILE_INFORMATION created_ = {};
};

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_WINDOWS_FILES_H_
