#ifndef MORVELIN_PLATFORM_WINDOWS_CONSOLE_SCREEN_H_
#define MORVELIN_PLATFORM_WINDOWS_CONSOLE_SCREEN_H_

#include <windows.h>

#include <cstdint>

#include "console/screen.h"

namespace morvelin {

// The 80 x 25 screen as the top-left corner of the console window, drawn in
// the console's own screen buffer with the cell functions of the console
// (no control sequences), so the last screen stays when the program ends.
// The window's place in the buffer when the program starts is row 1,
// column 1, until a child program's output moves the window down a buffer
// taller than it (see ReadCursor); cells outside the 80 x 25 area are never
// touched after the first mode switch blanks the window.
//
// Drawing is immediate. The cursor's place, shape and visibility, and the
// attribute a child program prints in, are set at Flush() as the console
// last asked for them, so the cursor does not flicker through an update.
class ConsoleScreen final : public Screen {
 public:
  explicit ConsoleScreen(HANDLE output) : output_(output) {}

  // Reads the console as found: false (GetLastError() says why) when the
  // handle is no console screen buffer.
  bool Start();
  // The size of the console window as found.
  unsigned WindowColumns() const;
  unsigned WindowRows() const;

  bool HasSize(uint8_t columns, uint8_t rows) override;
  void SwitchMode(uint8_t columns, uint8_t rows) override;
  void PutGlyphs(uint8_t row, uint8_t column, const uint8_t* glyphs,
                 uint8_t count, Attribute attribute) override;
  void BlankRows(uint8_t top, uint8_t bottom, Attribute attribute) override;
  void ScrollUp(uint8_t top, uint8_t bottom, Attribute attribute) override;
  void PlaceCursor(CursorPosition position) override;
  void ShowCursor(CursorShape shape) override;
  void HideCursor() override;
  void Beep() override;
  CursorPosition ReadCursor(CursorPosition assumed) override;
  void Flush() override;

  // The program's end: the buffer's size, the window, the cursor's look and
  // the attribute for later output go back to what they were; the cells and
  // the cursor's place stay as the program left them.
  void Finish();

 private:
  SHORT BufferRow(uint8_t row) const;
  SHORT BufferColumn(uint8_t column) const;
  void Fill(uint8_t row, uint8_t column, unsigned count, Attribute attribute);
  // The window of the size found, its first row the screen's row 1.
  SMALL_RECT WindowAtTop() const;

  HANDLE output_;
  CONSOLE_SCREEN_BUFFER_INFO found_ = {};
  CONSOLE_CURSOR_INFO found_cursor_ = {};
  bool started_ = false;
  SHORT top_ = 0;        // the buffer row of the screen's row 1
  uint8_t columns_ = 0;  // 0 until the first mode switch
  uint8_t rows_ = 0;

  // What the console asked for, set at the next flush.
  CursorPosition wanted_position_ = {1, 1};
  bool wanted_visible_ = false;
  CursorShape wanted_shape_ = CursorShape::kUnderline;
  Attribute last_attribute_ = 0x07;
  // What the console shows: known after the first flush.
  bool shown_known_ = false;
  CursorPosition shown_position_ = {0, 0};
  bool shown_visible_ = false;
  CursorShape shown_shape_ = CursorShape::kUnderline;
  Attribute shown_attribute_ = 0;
};

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_WINDOWS_CONSOLE_SCREEN_H_
