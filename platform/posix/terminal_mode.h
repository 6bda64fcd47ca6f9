#ifndef MORVELIN_PLATFORM_POSIX_TERMINAL_MODE_H_
#define MORVELIN_PLATFORM_POSIX_TERMINAL_MODE_H_

#include <termios.h>

namespace morvelin {

// The terminal's line settings: the original ones as the program found
// them, the raw mode the keyboard reads keys in (no echo, no line
// editing, no signals from Ctrl-C, no CR-to-LF mapping, no flow control;
// output processing is left as it was), and the child's mode.
class TerminalMode {
 public:
  explicit TerminalMode(int fd) : fd_(fd) {}

  // Saves the original settings on the first call, then switches to raw
  // mode at once, keeping any keys already typed. False if the settings
  // cannot be read or set.
  bool EnterRaw();
  // The settings a child program runs with: the original ones, except that
  // typed keys are not echoed (they wait unseen as type-ahead), after
  // pending output has gone out. True without an original to start from.
  bool EnterChildMode();
  // The program's process group is the terminal's foreground group.
  bool IsForeground() const;

  const termios& Original() const { return original_; }
  int fd() const { return fd_; }

 private:
  int fd_;
  bool has_original_ = false;
  termios original_ = {};
};

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_POSIX_TERMINAL_MODE_H_
