#ifndef MORVELIN_PLATFORM_POSIX_TERMINAL_MODE_H_
#define MORVELIN_PLATFORM_POSIX_TERMINAL_MODE_H_

#include <termios.h>

namespace morvelin {

// The terminal's line settings: the original ones as the program found
// them, and the raw mode the keyboard reads keys in (no echo, no line
// editing, no signals from Ctrl-C, no CR-to-LF mapping, no flow control;
// output processing is left as it was).
class TerminalMode {
 public:
  explicit TerminalMode(int fd) : fd_(fd) {}

  // Saves the original settings on the first call, then switches to raw
  // mode at once, keeping any keys already typed. False if the settings
  // cannot be read or set.
  bool EnterRaw();
  // Back to the original settings, after pending output has gone out.
  bool RestoreOriginal();

  bool HasOriginal() const { return has_original_; }
  const termios& Original() const { return original_; }
  int fd() const { return fd_; }

 private:
  int fd_;
  bool has_original_ = false;
  termios original_ = {};
};

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_POSIX_TERMINAL_MODE_H_
