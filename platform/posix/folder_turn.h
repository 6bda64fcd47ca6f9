#ifndef MORVELIN_PLATFORM_POSIX_FOLDER_TURN_H_
#define MORVELIN_PLATFORM_POSIX_FOLDER_TURN_H_

#include "platform/posix/terminal_mode.h"

namespace morvelin {

// Programs sharing a current directory take turns, so that each reader
// finds its own program's text: the turn is an exclusive flock on a
// read-only descriptor of the directory (never on a file of its own, whose
// deletion would race with the next program's creation). Where the file
// system has no locks, there are no turns. The wait for a turn blocks; a
// signal still gets through (one that ends the program ends it, a stop
// stops it), and Break (SIGINT; a terminal given in `mode` gets the child's
// settings meanwhile, so that Ctrl-C is one) gives the turn up.
class FolderTurn {
 public:
  explicit FolderTurn(TerminalMode* mode) : mode_(mode) {}
  ~FolderTurn() { End(); }
  FolderTurn(const FolderTurn&) = delete;
  FolderTurn& operator=(const FolderTurn&) = delete;

  // Waits for the current directory's turn and takes it.
  void Take();
  // Lets the lock go, so that the next program may have its turn.
  void End();
  // Lets the lock's descriptor go, for a file short of one; the turn goes
  // on as on a file system without locks.
  void DropLock();

  // From Take until End.
  bool Taken() const { return taken_; }
  // Break ended the wait: the hand-off writes, runs and deletes nothing.
  bool GivenUp() const { return given_up_; }
  bool HoldsLock() const { return fd_ >= 0; }

 private:
  TerminalMode* mode_;
  bool taken_ = false;
  bool given_up_ = false;
  int fd_ = -1;
};

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_POSIX_FOLDER_TURN_H_
