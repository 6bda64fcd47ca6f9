#ifndef MORVELIN_TESTS_POSIX_PSEUDO_TERMINAL_H_
#define MORVELIN_TESTS_POSIX_PSEUDO_TERMINAL_H_

#include <string>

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
  int master() const { return master_; }
  int slave() const { return slave_; }

  // No output processing (what is written arrives as it is) and this size.
  bool MakeRaw(unsigned short columns, unsigned short rows);
  // What has arrived at the master end, after one read.
  std::string Read();

 private:
  int master_ = -1;
  int slave_ = -1;
};

}  // namespace morvelin

#endif  // MORVELIN_TESTS_POSIX_PSEUDO_TERMINAL_H_
