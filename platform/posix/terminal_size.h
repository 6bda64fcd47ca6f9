#ifndef MORVELIN_PLATFORM_POSIX_TERMINAL_SIZE_H_
#define MORVELIN_PLATFORM_POSIX_TERMINAL_SIZE_H_

namespace morvelin {

// The terminal's size in cells, as it tells it (0 by 0 where it tells
// nothing useful).
struct TerminalSize {
  unsigned columns = 0;
  unsigned rows = 0;
};

// The only place the size is read. False where `fd` tells none (not a
// terminal).
bool ReadTerminalSize(int fd, TerminalSize* size);

// False, with the size in *size, for a terminal smaller than the 80 x 25
// screen. A terminal that does not tell its size is given the benefit of
// the doubt.
bool LargeEnough(int fd, TerminalSize* size);

// While the terminal is too small, shows one line saying so on a terminal
// blank otherwise, and waits for a resize signal or the next look at the
// size, with keys typed meanwhile left unread.
void WaitWhileTooSmall(int fd);

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_POSIX_TERMINAL_SIZE_H_
