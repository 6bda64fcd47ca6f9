#ifndef MORVELIN_CONSOLE_CONSOLE_H_
#define MORVELIN_CONSOLE_CONSOLE_H_

#include <cstdint>

#include "console/command_interpreter.h"
#include "console/failure.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "console/text.h"

namespace morvelin {

enum class LineResult : uint8_t {
  kLine,        // a line was entered
  kBreak,       // Ctrl-C or Ctrl-Break: "*Break*" has been printed
  kInputEnded,  // redirected input has no more lines
};

enum class EndKind : uint8_t {
  kNormal,       // the dialogue finished
  kAfterReport,  // after a break or a fatal report: wait for a key first
};

// The text console of an 80 x 25 PC screen: cursor, text window, current
// attribute, printing with wrap and scroll, the line editor, child programs
// on the same screen and the program's end. All layout rules live here; the
// Screen only draws what it is told.
class Console {
 public:
  static constexpr uint8_t kColumns = 80;
  static constexpr uint8_t kRows = 25;

  Console(Screen& screen, Keyboard& keyboard);

  // Nothing if the screen has that size already; otherwise a mode switch:
  // screen cleared, window rows 1 to rows - 1, cursor at row 1, column 1.
  void SetScreenSize(uint8_t columns, uint8_t rows);
  // The attribute for later output; nothing is repainted.
  void SetColours(uint8_t foreground, uint8_t background);
  // Blanks the window's rows and the last row; cursor to the window's top.
  void Clear();
  // Needs 1 <= top <= bottom <= 25, else reports kIllegalFunctionCall and
  // changes nothing. Cursor to column 1 of row top; nothing is cleared.
  Failure SetTextWindow(uint8_t top, uint8_t bottom);

  // A text longer than the columns left on the row, with the cursor not in
  // column 1, gets a line end first. Filling column 80 leaves the cursor
  // there; the next character (not a line end) goes to the next row.
  void Print(const Text& text, bool line_end);
  void Print(const char* text, bool line_end);

  // Prints the prompt and lets the user edit a line of up to 255 characters
  // (LineEditor). Redirected input is taken as it comes; a last line without
  // a line end is a line, and only a read at the very end is kInputEnded.
  LineResult ReadLine(const char* prompt, Text* line);

  // Makes everything printed so far visible, for a step that may take a
  // while (a file on a slow disk, a wait for a turn).
  void Flush();

  // Runs the script with the cursor shown; later output continues wherever
  // the child left the cursor.
  Failure RunChild(CommandInterpreter& interpreter, const char* script_name);

  // Prints a failure that nothing caught, then ends as after a break.
  void FatalEnd(Failure failure, FailureSite site);
  // The console's part of ending the program: after a report, and with the
  // keyboard and screen on the console, "Hit any key to return to system"
  // and a wait for one key. Leaves the screen as it is, cursor placed.
  void End(EndKind kind);

  CursorPosition Cursor() const { return {row_, column_}; }
  uint8_t WindowTop() const { return window_top_; }
  uint8_t WindowBottom() const { return window_bottom_; }
  Attribute CurrentAttribute() const { return attribute_; }

  // How many cells of the cursor's row are used up: 0 to 80, where 80 means
  // column 80 has been filled and the next character starts the next row.
  uint8_t ColumnsUsed() const;
  // Puts the cursor just after the first `columns_used` cells of `row`
  // (0 to 80, as ColumnsUsed() counts them), for output drawn by other means
  // than Print.
  void SetCursorAfter(uint8_t row, uint8_t columns_used);
  // Scrolls the window's rows up by one, the new last row blank in the
  // current attribute; the cursor stays where it is.
  void ScrollWindowUp();

 private:
  void LineEnd();
  void AdvanceRow();
  // The position the screen's cursor shows: column 80 while a wrap is due.
  CursorPosition VisibleCursor() const;

  Screen& screen_;
  Keyboard& keyboard_;
  uint8_t row_ = 1;
  uint8_t column_ = 1;
  // Column 80 has been filled; the next character starts the next row.
  bool wrap_pending_ = false;
  uint8_t window_top_ = 1;
  uint8_t window_bottom_ = kRows - 1;
  Attribute attribute_ = MakeAttribute(7, 0);
};

}  // namespace morvelin

#endif  // MORVELIN_CONSOLE_CONSOLE_H_
