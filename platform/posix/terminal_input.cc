/*
 * Reads the terminal in blocks and hands the bytes out singly from a queue. ReadMore goes past
 * that queue, so its caller gives back through Keep whatever it does not use.
 */
#include "platform/posix/terminal_input.h"

#include <errno.h>
#include <termios.h>
#include <unistd.h>

#include "platform/posix/interrupt_flag.h"

namespace morvelin {

TerminalInput::Status TerminalInput::ReadByte(int timeout_ms, uint8_t* byte) {
  // Bytes kept before the input ended are still handed out, since ended_ is looked at only in
  // ReadMore.
  if (kept_.empty()) {
    std::string arrived;
    const Status status = ReadMore(timeout_ms, &arrived);
    if (status != Status::kData) return status;
    Keep(arrived);
  }
  *byte = kept_.front();
  kept_.pop_front();
  return Status::kData;
}

TerminalInput::Status TerminalInput::ReadMore(int timeout_ms,
                                              std::string* bytes) {
  if (ended_) return Status::kEnded;
  const int ready = WaitForInput(fd_, timeout_ms);
  if (ready < 0) {
    if (errno == EINTR) return Status::kInterrupted;
    ended_ = true;
    return Status::kEnded;
  }
  if (ready == 0) return Status::kTimeout;
  char buffer[256];
  const ssize_t count = read(fd_, buffer, sizeof buffer);
  if (count < 0) {
    if (errno == EINTR) return Status::kInterrupted;
    // A non-blocking input may have nothing to read even after the wait. This is kTimeout even
    // when timeout_ms is negative, so callers must expect it there too.
    if (errno == EAGAIN || errno == EWOULDBLOCK) return Status::kTimeout;
    ended_ = true;  // EIO after a hangup, among others
    return Status::kEnded;
  }
  if (count == 0) {
    ended_ = true;
    return Status::kEnded;
  }
  bytes->append(buffer, static_cast<size_t>(count));
  return Status::kData;
}

void TerminalInput::Keep(const std::string& bytes) {
  kept_.insert(kept_.end(), bytes.begin(), bytes.end());
}

void TerminalInput::DropTypeAhead() {
  kept_.clear();
  // Fails harmlessly when the input is not a terminal.
  tcflush(fd_, TCIFLUSH);
}

}  // namespace morvelin
