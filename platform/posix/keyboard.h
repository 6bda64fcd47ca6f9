#ifndef MORVELIN_PLATFORM_POSIX_KEYBOARD_H_
#define MORVELIN_PLATFORM_POSIX_KEYBOARD_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "console/keyboard.h"
#include "platform/common/key_decoding.h"
#include "platform/common/stream_keyboard.h"

namespace morvelin {

class TerminalScreen;

// The only code that reads standard input: the terminal in raw mode
// (TerminalInput, read by the TerminalKeyboard and by the cursor query,
// cursor_query.h) and redirected input (RedirectedKeyboard). Both wait through
// WaitForInput, where a SIGINT gets through (signals.h), and read through
// the same loop. The bytes become keys in key_decoding.h.

// Waits until `fd` can be read, at most timeout_ms (negative: no limit),
// with SIGINT let through. The result is select()'s: 1 readable, 0 the
// time is up, -1 with errno EINTR when a signal came (look at the flag).
int WaitForInput(int fd, int timeout_ms);

// For tests: called inside WaitForInput just before it waits, the moment
// a signal must come to show that the wait still lets it through.
void SetBeforeWaitHook(void (*hook)());

// What one wait and read of an input brought.
enum class InputStatus : uint8_t {
  kData,
  kTimeout,
  kInterrupted,  // a signal arrived while waiting
  kEnded,        // end of file, a hangup or a read error
};

// Waits for `fd` as WaitForInput does, then reads what it holds, up to
// `size` bytes, into `buffer`; *count is the number read on kData. An
// input that cannot be waited for is read all the same when there is no
// time limit, and ends when there is one.
InputStatus ReadInput(int fd, int timeout_ms, uint8_t* buffer, size_t size,
                      size_t* count);

// The bytes coming from the terminal, shared by the keyboard and by the
// screen's cursor query: bytes that arrive while the screen waits for the
// terminal's answer are kept here and read by the keyboard first.
class TerminalInput {
 public:
  using Status = InputStatus;

  explicit TerminalInput(int fd) : fd_(fd) {}

  // The next byte, from the kept bytes first, else from the terminal,
  // waiting at most timeout_ms (negative: no limit).
  Status ReadByte(int timeout_ms, uint8_t* byte);
  // Appends whatever the terminal sends next to *bytes, waiting at most
  // timeout_ms; the kept bytes are not looked at. Once ended, the input
  // stays ended.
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

// The keyboard of a terminal in raw mode. A SIGINT received while waiting
// counts as Break; end of file or a hangup ends the input.
class TerminalKeyboard final : public Keyboard {
 public:
  // How long a lone Esc waits for the rest of an escape sequence.
  static constexpr int kEscapeWaitMs = 50;

  // `screen`, if given, goes out before the keyboard waits, catches up
  // with stops, continues and resizes while it waits, and repaints on
  // Ctrl-L while a line is edited (at any other time Ctrl-L is a key like
  // any other). Keys that came in one read are drawn in one write: the
  // screen holds its flush while more keys wait. `set` is the character
  // set typed bytes are in.
  explicit TerminalKeyboard(TerminalInput& input,
                            TerminalScreen* screen = nullptr,
                            CharacterSet set = CharacterSet::kUtf8)
      : input_(input), screen_(screen), decoder_(set) {}

  bool IsConsole() override { return true; }
  Key ReadKey() override;
  void DropTypeAhead() override;

 private:
  TerminalInput& input_;
  TerminalScreen* screen_;
  TerminalKeyDecoder decoder_;
  bool ended_ = false;
};

// Redirected input, read through ReadInput. A SIGINT while waiting counts
// as Break.
BlockRead ReadRedirectedBlock(int fd, uint8_t* block, size_t size,
                              size_t* count);
using RedirectedKeyboard = StreamKeyboardOn<int, ReadRedirectedBlock>;

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_POSIX_KEYBOARD_H_
