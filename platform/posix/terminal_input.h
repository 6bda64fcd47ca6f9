#ifndef MORVELIN_PLATFORM_POSIX_TERMINAL_INPUT_H_
#define MORVELIN_PLATFORM_POSIX_TERMINAL_INPUT_H_

#include <cstdint>
#include <deque>
#include <string>

namespace morvelin {

// The bytes coming from the terminal, shared by the keyboard and by the
// screen's cursor query: bytes that arrive while the screen waits for the
// terminal's answer are kept here and read by the keyboard first.
class TerminalInput {
 public:
  enum class Status : uint8_t {
    kData,
    kTimeout,
    kInterrupted,  // a signal arrived while waiting
    kEnded,        // end of file or hangup; stays ended
  };

  explicit TerminalInput(int fd) : fd_(fd) {}

  // The next byte, from the kept bytes first, else from the terminal,
  // waiting at most timeout_ms (negative: no limit).
  Status ReadByte(int timeout_ms, uint8_t* byte);
  // Appends whatever the terminal sends next to *bytes, waiting at most
  // timeout_ms; the kept bytes are not looked at.
  Status ReadMore(int timeout_ms, std::string* bytes);
  // Bytes to be read before anything new, after those kept already.
  void Keep(const std::string& bytes);
  // Drops the kept bytes and whatever the terminal holds unread.
  void DropTypeAhead();
  // Bytes that arrived earlier are still waiting to be read.
  bool HasKept() const { return !kept_.empty(); }

  int fd() const { return fd_; }

 private:
  int fd_;
  bool ended_ = false;
  std::deque<uint8_t> kept_;
};

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_POSIX_TERMINAL_INPUT_H_
