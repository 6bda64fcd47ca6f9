/*
 * Checks reading a terminal's size and judging it against a minimum, on a pseudo-terminal given
 * known sizes and on a pipe, which has none.
 */
#include "platform/posix/terminal_size.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include "gtest/gtest.h"
#include "tests/posix/pseudo_terminal.h"

namespace morvelin {
namespace {

TEST(TerminalSizeTest, TooSmallOnlyWhenTheTerminalSaysSo) {
  PseudoTerminal terminal;
  ASSERT_TRUE(terminal.ok());
  struct Case {
    unsigned short columns, rows;
    bool large_enough;
  };
  // 80 by 25 is the smallest known size that passes: 79x25 fails on columns alone, 80x24 on rows
  // alone.
  const Case cases[] = {
      {80, 25, true},  {200, 60, true}, {79, 25, false},
      {80, 24, false}, {0, 0, true},  // a terminal that tells no size
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    winsize set = {};
    set.ws_col = c.columns;
    set.ws_row = c.rows;
    ASSERT_EQ(ioctl(terminal.slave(), TIOCSWINSZ, &set), 0);
    TerminalSize size;
    ASSERT_TRUE(ReadTerminalSize(terminal.slave(), &size));
    EXPECT_EQ(size.columns, c.columns);
    EXPECT_EQ(size.rows, c.rows);
    TerminalSize small;
    EXPECT_EQ(LargeEnough(terminal.slave(), &small), c.large_enough);
    // The size handed back by LargeEnough is compared only where it answers false.
    if (!c.large_enough) {
      EXPECT_EQ(small.columns, c.columns);
      EXPECT_EQ(small.rows, c.rows);
    }
  }
}

TEST(TerminalSizeTest, NoTerminalHasNoSizeAndIsLargeEnough) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  TerminalSize size;
  // A pipe is not a terminal, so the read fails and columns must still be 0 after both calls.
  EXPECT_FALSE(ReadTerminalSize(fds[0], &size));
  EXPECT_TRUE(LargeEnough(fds[0], &size));
  EXPECT_EQ(size.columns, 0u);
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace morvelin
