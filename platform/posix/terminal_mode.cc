/*
 * Switches the terminal between raw mode and a child's mode, building each from the settings saved
 * by the first successful EnterRaw, so changes never pile up.
 */
#include "platform/posix/terminal_mode.h"

#include <errno.h>
#include <unistd.h>

#include "platform/posix/signals.h"

namespace morvelin {
namespace {

int SetAttributes(int fd, int when, const termios& settings) {
  int result;
  do {
    result = tcsetattr(fd, when, &settings);
  } while (result != 0 && errno == EINTR);
  // Noted only on success, so a later continue never reapplies settings the terminal refused.
  if (result == 0) NoteTerminalSettingsInUse(settings);
  return result;
}

}  // namespace

bool TerminalMode::EnterRaw() {
  if (!has_original_) {
    if (tcgetattr(fd_, &original_) != 0) return false;
    has_original_ = true;
  }
  termios raw = original_;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP |
                                        INLCR | IGNCR | ICRNL | IXON);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  // A read returns as soon as one byte is there, with no timer.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return SetAttributes(fd_, TCSANOW, raw) == 0;
}

bool TerminalMode::EnterChildMode() {
  // Raw mode was never entered, so there is nothing to undo.
  if (!has_original_) return true;
  termios child = original_;
  child.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
  // Output already written drains before the mode changes.
  return SetAttributes(fd_, TCSADRAIN, child) == 0;
}

bool TerminalMode::IsForeground() const {
  const pid_t foreground = tcgetpgrp(fd_);
  return foreground > 0 && foreground == getpgrp();
}

}  // namespace morvelin
