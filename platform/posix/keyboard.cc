#include "platform/posix/keyboard.h"

#include <errno.h>
#include <poll.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include "platform/posix/signals.h"
#include "platform/posix/terminal_screen.h"

namespace morvelin {
namespace {

void (*before_wait_hook)() = nullptr;

// Whether `fd`, whose read has just brought nothing or failed with EIO, is
// a terminal that has hung up: cut off, it no longer even tells its
// settings; a pseudo-terminal whose other side has closed may still tell
// them for a moment, but says it has hung up. Ctrl-D on a terminal in its
// line mode, a read error of a file and the end of a pipe are none.
bool TerminalHungUp(int fd) {
  termios settings;
  if (tcgetattr(fd, &settings) != 0) return errno == EIO;
  pollfd terminal = {fd, POLLIN, 0};
  return poll(&terminal, 1, 0) == 1 && (terminal.revents & POLLHUP) != 0;
}

}  // namespace

int WaitForInput(int fd, int timeout_ms) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(fd, &readable);
  timespec timeout = {};
  if (timeout_ms >= 0) {
    timeout.tv_sec = timeout_ms / 1000;
    timeout.tv_nsec = static_cast<long>(timeout_ms % 1000) * 1000000L;
  }
  if (before_wait_hook != nullptr) before_wait_hook();
  // select() rather than poll(): poll() does not work on terminals on every
  // system this builds for.
  return pselect(fd + 1, &readable, nullptr, nullptr,
                 timeout_ms >= 0 ? &timeout : nullptr, WaitingSignalMask());
}

void SetBeforeWaitHook(void (*hook)()) { before_wait_hook = hook; }

InputStatus ReadInput(int fd, int timeout_ms, uint8_t* buffer, size_t size,
                      size_t* count) {
  // The wait, not the read, is where a SIGINT gets through.
  const int ready = WaitForInput(fd, timeout_ms);
  if (ready < 0 && errno == EINTR) return InputStatus::kInterrupted;
  if (ready == 0) return InputStatus::kTimeout;
  // An input that cannot be waited for is simply read, unless the read
  // could outlast a time limit.
  if (ready < 0 && timeout_ms >= 0) return InputStatus::kEnded;
  const ssize_t got = read(fd, buffer, size);
  if (got < 0) {
    if (errno == EINTR) return InputStatus::kInterrupted;
    // Readable, yet nothing to read: an input that another program left
    // non-blocking. The caller waits again.
    if ((errno == EAGAIN || errno == EWOULDBLOCK) && ready > 0) {
      return InputStatus::kTimeout;
    }
  }
  // A terminal that has hung up is no end of input: the user is gone, and
  // the program ends as the hangup's SIGHUP would end it, with nothing
  // drawn on a terminal that is not there.
  if ((got == 0 || (got < 0 && errno == EIO)) && TerminalHungUp(fd)) {
    EndAsHungUp();
  }
  if (got <= 0) return InputStatus::kEnded;
  *count = static_cast<size_t>(got);
  return InputStatus::kData;
}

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
  uint8_t buffer[256];
  size_t count = 0;
  const Status status =
      ReadInput(fd_, timeout_ms, buffer, sizeof buffer, &count);
  if (status == Status::kEnded) ended_ = true;
  if (status == Status::kData) {
    bytes->append(reinterpret_cast<const char*>(buffer), count);
  }
  return status;
}

void TerminalInput::Keep(const std::string& bytes) {
  kept_.insert(kept_.end(), bytes.begin(), bytes.end());
}

void TerminalInput::DropTypeAhead() {
  kept_.clear();
  // Fails harmlessly when the input is not a terminal.
  tcflush(fd_, TCIFLUSH);
}

Key TerminalKeyboard::ReadKey() {
  for (;;) {
    Key key{};
    if (decoder_.TakeKey(&key)) {
      if (screen_ == nullptr) return key;
      if (IsRedrawKey(key) && screen_->EditingLine()) {
        screen_->RequestRepaint();
        continue;
      }
      if (decoder_.HasKey() || input_.HasKept()) screen_->HoldNextFlush();
      return key;
    }
    if (ended_) return PlainKey(KeyCode::kEndOfInput);
    if (TakeInterrupt()) {
      decoder_.Reset();
      return PlainKey(KeyCode::kBreak);
    }
    // Whatever is composed goes out before a wait.
    if (screen_ != nullptr && !input_.HasKept()) screen_->Flush();
    uint8_t byte = 0;
    const TerminalInput::Status status =
        input_.ReadByte(decoder_.Pending() ? kEscapeWaitMs : -1, &byte);
    switch (status) {
      case TerminalInput::Status::kData:
        decoder_.Feed(byte);
        // A CR LF is one Enter only when both came in one burst.
        if (!input_.HasKept()) decoder_.Drained();
        break;
      case TerminalInput::Status::kTimeout:
        decoder_.Pause();
        break;
      case TerminalInput::Status::kInterrupted:
        break;  // the flag is looked at on the next round
      case TerminalInput::Status::kEnded:
        decoder_.Pause();
        ended_ = true;
        break;
    }
  }
}

void TerminalKeyboard::DropTypeAhead() {
  decoder_.Reset();
  input_.DropTypeAhead();
}

BlockRead ReadRedirectedBlock(int fd, uint8_t* block, size_t size,
                              size_t* count) {
  if (TakeInterrupt()) return BlockRead::kBreak;
  switch (ReadInput(fd, -1, block, size, count)) {
    case InputStatus::kData:
      return BlockRead::kData;
    case InputStatus::kTimeout:
    case InputStatus::kInterrupted:
      return BlockRead::kAgain;
    case InputStatus::kEnded:
      break;
  }
  return BlockRead::kEnded;
}

}  // namespace morvelin
