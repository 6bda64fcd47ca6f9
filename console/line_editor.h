#ifndef MORVELIN_CONSOLE_LINE_EDITOR_H_
#define MORVELIN_CONSOLE_LINE_EDITOR_H_

#include <cstdint>

#include "console/console.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "console/text.h"

namespace morvelin {

// One line being typed after a prompt. The line starts where the prompt
// ended and runs on across rows of 80 columns; when it grows past the
// window's last row the window scrolls up under it. Positions in the line
// map to screen cells by their distance from the start, so every editing key
// works across rows.
class LineEditor {
 public:
  // Starts the line at the console's cursor. The editor draws on the
  // console's screen itself and hands the cursor back through the console.
  LineEditor(Console& console, Screen& screen, Keyboard& keyboard);

  LineResult Edit(Text* line);  // an interactive keyboard
  // Redirected input, shown as if typed. Input that ends in the middle of a
  // line gives that line; only an end before any byte is kInputEnded.
  LineResult Collect(Text* line);

 private:
  // Screen row of the cell `index` characters from the line's start; may lie
  // above the window once the line has scrolled that far.
  int RowOf(int index) const;
  uint8_t ColumnOf(int index) const;
  // Scrolls the window until the cell of `index` is on it.
  void ScrollIntoView(int index);
  // Redraws the line from `from` on and blanks the cells up to `old_length`.
  void Redraw(uint8_t from, uint8_t old_length);
  void PlaceCursor();
  void ShowCursor();
  // Types one character in the current mode; false (and a beep) when the
  // line is full.
  bool Type(uint8_t byte);
  void Remove(uint8_t index);
  // Leaves the console's own cursor just after the line's last character.
  void MoveConsoleToLineEnd();
  LineResult Finish(LineResult result, Text* out);

  Console& console_;
  Screen& screen_;
  Keyboard& keyboard_;
  Text line_;
  uint8_t cursor_ = 0;
  bool insert_mode_ = false;
  int start_row_;
  int start_offset_;  // 0-based column of the line's first cell, up to 80
  bool scrolled_ = false;
};

}  // namespace morvelin

#endif  // MORVELIN_CONSOLE_LINE_EDITOR_H_
