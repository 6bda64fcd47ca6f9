/*
 * Checks TerminalMode's switches between raw and child mode on a pseudo-terminal, by reading the
 * settings back and comparing them with those found at set-up. It also covers a terminal that is
 * not the controlling one and a descriptor of -1.
 */
#include "platform/posix/terminal_mode.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include "gtest/gtest.h"
#include "tests/posix/pseudo_terminal.h"

namespace morvelin {
namespace {

class TerminalModeTest : public PseudoTerminalTest {
 protected:
  // Uses EXPECT because ASSERT cannot return from a function with a value; after a failure the
  // result is all zero.
  termios Now() {
    termios now = {};
    EXPECT_EQ(tcgetattr(slave_, &now), 0);
    return now;
  }
};

// The child gets the terminal as found, except the echo of typed keys.
TEST_F(TerminalModeTest, ChildModeIsTheFoundOneWithoutEcho) {
  // Without echo on at the start, the comparison below could not show its removal.
  ASSERT_NE(found_.c_lflag & ECHO, 0u);
  TerminalMode mode(slave_);
  ASSERT_TRUE(mode.EnterRaw());
  ASSERT_TRUE(mode.EnterChildMode());
  const termios child = Now();
  EXPECT_EQ(child.c_lflag,
            found_.c_lflag & ~static_cast<tcflag_t>(ECHO | ECHONL));
  EXPECT_EQ(child.c_iflag, found_.c_iflag);
  EXPECT_EQ(child.c_oflag, found_.c_oflag);
  EXPECT_EQ(child.c_cflag, found_.c_cflag);
  EXPECT_EQ(child.c_cc[VINTR], found_.c_cc[VINTR]);
  // Keys typed meanwhile wait, unseen, and are the keyboard's afterwards.
  ASSERT_EQ(write(terminal_.master(), "ab", 2), 2);
  // "ab" has no newline, so a read in line mode would keep waiting; the switch must also not
  // discard pending input.
  ASSERT_TRUE(mode.EnterRaw());
  char typed[2] = {};
  ASSERT_EQ(read(slave_, typed, sizeof typed), 2);
  EXPECT_EQ(std::string(typed, 2), "ab");
  ASSERT_EQ(tcsetattr(slave_, TCSADRAIN, &mode.Original()), 0);
  EXPECT_EQ(Now().c_lflag, found_.c_lflag);
}

TEST_F(TerminalModeTest, NotTheForegroundOfATerminalItDoesNotControl) {
  TerminalMode mode(slave_);
  EXPECT_FALSE(mode.IsForeground());
  TerminalMode none(-1);
  EXPECT_FALSE(none.IsForeground());
  EXPECT_TRUE(none.EnterChildMode());  // nothing to change
}

}  // namespace
}  // namespace morvelin
