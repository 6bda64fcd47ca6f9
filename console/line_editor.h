#ifndef MORVELIN_CONSOLE_LINE_EDITOR_H_
#define MORVELIN_CONSOLE_LINE_EDITOR_H_

#include <cstdint>

#include "console/console.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "console/text.h"

namespace morvelin {

// One line being typed after a prompt. The line starts where the prompt
// ended and runs on across rows of 80 columns; positions in the line map to
// cells by their distance from the start of the prompt's row, so every
// editing key works across rows.
//
// The line is shown in a view: the text window when the line starts inside
// it, else the rows from the line's start to the window's last row (above
// the window) or to the screen's last row (below it). The cursor's row is
// always in the view. When the line grows past the view's last row the view
// moves down the line (inside the window by scrolling it, so what stands
// above the line moves up with it); when the cursor goes to a row above the
// view, the view moves back and is repainted with the prompt and the line
// (what stood left of the prompt on its row is not kept). So a window of a
// single row still edits a line of 255 characters, showing the row being
// edited.
class LineEditor {
 public:
  // Starts the line at the console's cursor, just after `prompt`, which must
  // outlive the editor. The editor draws on the console's screen itself and
  // hands the cursor back through the console when the line is done.
  LineEditor(Console& console, Screen& screen, Keyboard& keyboard,
             const Text& prompt);

  LineResult Edit(Text* line);  // an interactive keyboard
  // Redirected input, shown as if typed. Input that ends in the middle of a
  // line gives that line; only an end before any byte is kInputEnded.
  LineResult Collect(Text* line);

 private:
  // Line rows count from 0, the prompt's row; a cell's number is its
  // distance from column 1 of that row.
  int CellOf(int index) const { return start_offset_ + index; }
  int RowOf(int index) const { return CellOf(index) / Console::kColumns; }
  uint8_t ColumnOf(int index) const;
  bool InView(int line_row) const;
  uint8_t ScreenRow(int line_row) const;

  // Moves the view so that line row `needed` is in it and, as far as that
  // allows, line row `wanted` (not above `needed`) too.
  void Frame(int needed, int wanted);
  void MoveView(int origin);
  void Repaint();
  // Draws what a row holds of the prompt and the line, on a blank row.
  void DrawRow(int line_row);
  // Draws the changed part of the line that is in view, blanks past its end.
  void DrawChanged();
  // Marks the line from `from` on as changed, up to the longer of its old and
  // new length.
  void Changed(uint8_t from, uint8_t old_length);
  void MarkChanged(uint8_t from, uint8_t end);
  // The index nearest to `index` within 0..Length().
  uint8_t IndexClamped(int index) const;
  // Frames the cursor and what changed, draws it and places the cursor.
  void Show();
  void ShowCursorShape();
  // Types one character in the current mode; false (and a beep) when the
  // line is full.
  bool Type(uint8_t byte);
  void Remove(uint8_t index);
  // Shows the line's end and leaves the console's cursor just after it.
  LineResult Finish(LineResult result, Text* out);

  Console& console_;
  Screen& screen_;
  Keyboard& keyboard_;
  const Text& prompt_;
  Text line_;
  uint8_t cursor_ = 0;
  bool insert_mode_ = false;
  int start_offset_;  // the line's first cell: 0 to 80
  uint8_t view_top_;
  uint8_t view_bottom_;
  bool view_is_window_;
  // Screen row of line row 0; above the view once the line has moved up.
  int origin_;
  uint8_t changed_from_ = 0;
  uint8_t changed_end_ = 0;  // nothing changed while equal to changed_from_
};

}  // namespace morvelin

#endif  // MORVELIN_CONSOLE_LINE_EDITOR_H_
