/*
 * Opens a pseudo-terminal pair and lets a test set the slave's mode and size, then collect from
 * the master what was written to the slave. The object owns both descriptors, with -1 for one that
 * is not open.
 */
#include "tests/posix/pseudo_terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace morvelin {

PseudoTerminal::PseudoTerminal() { Reopen(); }

PseudoTerminal::~PseudoTerminal() {
  if (slave_ >= 0) close(slave_);
  CloseMaster();
}

bool PseudoTerminal::Reopen() {
  if (slave_ >= 0) close(slave_);
  // Reset at once, so an early return below cannot leave a closed number for the destructor to
  // close again.
  slave_ = -1;
  CloseMaster();
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    return false;
  }
  const char* name = ptsname(master_);
  if (name == nullptr) return false;
  // O_NOCTTY keeps the slave from becoming the test's controlling terminal.
  slave_ = open(name, O_RDWR | O_NOCTTY);
  return ok();
}

void PseudoTerminal::CloseMaster() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

bool PseudoTerminal::MakeRaw(unsigned short columns, unsigned short rows) {
  termios settings = {};
  if (tcgetattr(slave_, &settings) != 0) return false;
  cfmakeraw(&settings);
  if (tcsetattr(slave_, TCSANOW, &settings) != 0) return false;
  winsize size = {};
  size.ws_col = columns;
  size.ws_row = rows;
  return ioctl(slave_, TIOCSWINSZ, &size) == 0;
}

std::string PseudoTerminal::Read() {
  // The line discipline may hand one write over in pieces, the later ones
  // late on a loaded machine: what follows within a short pause belongs to
  // the same output.
  std::string seen;
  char buffer[65536];
  // The first poll waits without limit, so call this only when output is due; later ones end after
  // 50 ms of silence.
  for (int timeout_ms = -1;; timeout_ms = 50) {
    pollfd ready = {master_, POLLIN, 0};
    const int polled = poll(&ready, 1, timeout_ms);
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) break;
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    seen.append(buffer, static_cast<size_t>(got));
  }
  return seen;
}

}  // namespace morvelin
