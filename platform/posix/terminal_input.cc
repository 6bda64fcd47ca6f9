#include "platform/posix/terminal_input.h"

#include <errno.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

namespace morvelin {

TerminalInput::Status TerminalInput::ReadByte(int timeout_ms, uint8_t* byte) {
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
  // select() rather than poll(): poll() does not work on terminals on every
  // system this builds for.
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(fd_, &readable);
  timeval timeout = {};
  if (timeout_ms >= 0) {
    timeout.tv_sec = timeout_ms / 1000;
    timeout.tv_usec = (timeout_ms % 1000) * 1000;
  }
  const int ready = select(fd_ + 1, &readable, nullptr, nullptr,
                           timeout_ms >= 0 ? &timeout : nullptr);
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
