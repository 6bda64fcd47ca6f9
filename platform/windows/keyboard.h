#ifndef MORVELIN_PLATFORM_WINDOWS_KEYBOARD_H_
#define MORVELIN_PLATFORM_WINDOWS_KEYBOARD_H_

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "console/keyboard.h"
#include "platform/common/key_decoding.h"
#include "platform/common/stream_keyboard.h"
#include "platform/windows/key_records.h"

namespace morvelin {

// The console's keyboard, read as key records. The wait for a record also
// watches the Ctrl-C event (ctrl_handler.h), so a Ctrl-C or Ctrl-Break is a
// kBreak at once. A key held down that repeats comes as that many keys.
class ConsoleKeyboard final : public Keyboard {
 public:
  explicit ConsoleKeyboard(HANDLE input) : input_(input) {}

  // Takes the input mode the editor needs (no line editing, no echo, no
  // mouse or window records; Ctrl-C as a signal), keeping the mode found.
  bool Start();
  // Around a child program: it gets the mode as found; afterwards the
  // editor's mode again, without dropping keys typed meanwhile.
  void HandOver();
  void TakeBack();
  // The program's end: the mode found, quick-edit included, goes back.
  void Finish();

  bool IsConsole() override { return true; }
  Key ReadKey() override;
  void DropTypeAhead() override;

 private:
  HANDLE input_;
  DWORD found_mode_ = 0;
  bool started_ = false;
  bool ended_ = false;
  KeyRecordState state_;
  Key repeated_ = {};
  WORD repeats_left_ = 0;
};

// Redirected input, read with ReadFile; LF or CR LF ends a line. A Ctrl-C
// is Break at once while a pipe or the console is waited on, else at the
// next read.
BlockRead ReadRedirectedBlock(HANDLE input, uint8_t* block, size_t size,
                              size_t* count);
using RedirectedKeyboard = StreamKeyboardOn<HANDLE, ReadRedirectedBlock>;

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_WINDOWS_KEYBOARD_H_
