#ifndef MORVELIN_TESTS_POSIX_PSEUDO_TERMINAL_H_
#define MORVELIN_TESTS_POSIX_PSEUDO_TERMINAL_H_

#include <termios.h>

#include <string>

#include "gtest/gtest.h"

namespace morvelin {

// A pseudo-terminal pair, neither end the controlling terminal; both ends
// closed with the object. ok() says whether it could be made.
class PseudoTerminal {
 public:
  PseudoTerminal();
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool ok() const { return master_ >= 0 && slave_ >= 0; }
  // Closes both ends and makes a new pair; gives ok().
  bool Reopen();
  int master() const { return master_; }
  int slave() const { return slave_; }
  // Closes the master end now, as a terminal window closes.
  void CloseMaster();

  // No output processing (what is written arrives as it is) and this size.
  bool MakeRaw(unsigned short columns, unsigned short rows);
  // What arrives at the master end: a read, and what follows within 50 ms.
  std::string Read();

 private:
  int master_ = -1;
  int slave_ = -1;
};

// A test with a pseudo-terminal and its settings as found.
class PseudoTerminalTest : public ::testing::Test {
 protected:
  // A new pair each time, for a test that runs SetUp again per case.
  void SetUp() override {
    ASSERT_TRUE(terminal_.Reopen());
    slave_ = terminal_.slave();
    ASSERT_EQ(tcgetattr(slave_, &found_), 0);
  }

  PseudoTerminal terminal_;
  int slave_ = -1;
  termios found_ = {};
};

}  // namespace morvelin

#endif  // MORVELIN_TESTS_POSIX_PSEUDO_TERMINAL_H_
