#include "tests/posix/pseudo_terminal.h"

#include <errno.h>
#include <fcntl.h>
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
  slave_ = -1;
  CloseMaster();
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    return false;
  }
  const char* name = ptsname(master_);
  if (name == nullptr) return false;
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
  std::string seen(65536, '\0');
  ssize_t got;
  do {
    got = read(master_, &seen[0], seen.size());
  } while (got < 0 && errno == EINTR);
  return seen.substr(0, got > 0 ? static_cast<size_t>(got) : 0);
}

}  // namespace morvelin
