#include "platform/posix/terminal_size.h"

#include <sys/ioctl.h>
#include <sys/select.h>
#include <time.h>

#include <cstdio>

#include "platform/common/options.h"
#include "platform/common/write_all.h"
#include "platform/posix/signals.h"

namespace morvelin {
namespace {

// How often the wait for a terminal that is too small looks at its size
// even without a resize signal.
constexpr long kSizeCheckMs = 1000;

}  // namespace

bool ReadTerminalSize(int fd, TerminalSize* size) {
  winsize told = {};
  if (ioctl(fd, TIOCGWINSZ, &told) != 0) return false;
  size->columns = told.ws_col;
  size->rows = told.ws_row;
  return true;
}

bool LargeEnough(int fd, TerminalSize* size) {
  TerminalSize told;
  if (!ReadTerminalSize(fd, &told)) return true;
  if (told.columns == 0 || told.rows == 0) return true;
  *size = told;
  return told.columns >= kNeededColumns && told.rows >= kNeededRows;
}

void WaitWhileTooSmall(int fd) {
  TerminalSize size;
  TerminalSize shown;
  while (!LargeEnough(fd, &size)) {
    if (size.columns != shown.columns || size.rows != shown.rows) {
      // The whole terminal is blank but for one line at its top.
      char line[96];
      const int length = snprintf(
          line, sizeof line,
          "\x1b[0m\x1b[?25l\x1b[H\x1b[2Jmorvelin: the terminal is %ux%u; "
          "waiting for %ux%u",
          size.columns, size.rows, kNeededColumns, kNeededRows);
      if (length > 0) {
        WriteAll(fd, line,
                 static_cast<size_t>(length) < sizeof line
                     ? static_cast<size_t>(length)
                     : sizeof line - 1);
      }
      shown = size;
    }
    // Only a signal or the next look at the size ends the wait.
    timespec pause = {kSizeCheckMs / 1000, (kSizeCheckMs % 1000) * 1000000L};
    pselect(0, nullptr, nullptr, nullptr, &pause, WaitingSignalMask());
    TakeTerminalResized();
  }
}

}  // namespace morvelin
