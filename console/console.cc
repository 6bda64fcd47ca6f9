/*
 * Keeps the cursor, text window and colours of the text screen and turns printed text into runs of
 * glyphs, wraps and scrolls on the Screen. All output goes through one shared state of row, column
 * and pending wrap, which lets a full row stay in place until more text comes. Reading a line
 * prints the prompt and hands over to LineEditor, which draws on the same screen and sets the
 * cursor here when it finishes. A child program may move the cursor as well, so its position is
 * read back afterwards.
 */
#include "console/console.h"

#include "console/line_editor.h"

namespace morvelin {

namespace {

// Appends `value` as four upper-case hex digits.
void AppendHex4(Text* text, uint16_t value) {
  static const char kDigits[] = "0123456789ABCDEF";
  // Highest digit first: 0x0D4E gives 0, D, 4, E.
  for (int shift = 12; shift >= 0; shift -= 4) {
    text->Append(static_cast<uint8_t>(kDigits[(value >> shift) & 0x0F]));
  }
}

void AppendString(Text* text, const char* chars) {
  while (*chars != '\0') text->Append(static_cast<uint8_t>(*chars++));
}

uint8_t Clamp(uint8_t value, uint8_t low, uint8_t high) {
  return value < low ? low : (value > high ? high : value);
}

}  // namespace

Console::Console(Screen& screen, Keyboard& keyboard)
    : screen_(screen), keyboard_(keyboard) {
  screen_.HideCursor();
}

void Console::SetScreenSize(uint8_t columns, uint8_t rows) {
  if (screen_.HasSize(columns, rows)) return;
  screen_.SwitchMode(columns, rows);
  window_top_ = 1;
  // The last row stays outside the window, so scrolling leaves it alone until SetTextWindow takes
  // it in.
  window_bottom_ = static_cast<uint8_t>(rows - 1);
  row_ = 1;
  column_ = 1;
  wrap_pending_ = false;
}

void Console::SetColours(uint8_t foreground, uint8_t background) {
  attribute_ = MakeAttribute(foreground, background);
}

void Console::Clear() {
  screen_.BlankRows(window_top_, window_bottom_, attribute_);
  if (window_bottom_ < kRows) screen_.BlankRows(kRows, kRows, attribute_);
  row_ = window_top_;
  column_ = 1;
  wrap_pending_ = false;
}

Failure Console::SetTextWindow(uint8_t top, uint8_t bottom) {
  if (top < 1 || top > bottom || bottom > kRows) {
    return Failure::kIllegalFunctionCall;
  }
  window_top_ = top;
  window_bottom_ = bottom;
  row_ = top;
  column_ = 1;
  wrap_pending_ = false;
  return Failure::kNone;
}

void Console::Print(const Text& text, bool line_end) {
  // From column 71 ten cells are left: a text of 10 fills the row, one of 11 starts on the next.
  // In column 1 a longer text starts at once, since a new row would give it no more room.
  const uint8_t columns_left =
      wrap_pending_ ? 0 : static_cast<uint8_t>(kColumns - column_ + 1);
  if (text.Length() > columns_left && (wrap_pending_ || column_ != 1)) {
    LineEnd();
  }
  uint8_t done = 0;
  while (done < text.Length()) {
    // Tested only while bytes remain, so a text that ends exactly in column 80 does not advance or
    // scroll yet.
    if (wrap_pending_) {
      AdvanceRow();
      column_ = 1;
      wrap_pending_ = false;
    }
    uint8_t run = static_cast<uint8_t>(kColumns - column_ + 1);
    if (run > text.Length() - done) {
      run = static_cast<uint8_t>(text.Length() - done);
    }
    screen_.PutGlyphs(row_, column_, text.Bytes() + done, run, attribute_);
    done = static_cast<uint8_t>(done + run);
    if (column_ + run > kColumns) {
      column_ = kColumns;
      wrap_pending_ = true;
    } else {
      column_ = static_cast<uint8_t>(column_ + run);
    }
  }
  if (line_end) LineEnd();
}

void Console::Print(const char* text, bool line_end) {
  Print(Text::FromString(text), line_end);
}

void Console::LineEnd() {
  AdvanceRow();
  column_ = 1;
  wrap_pending_ = false;
}

void Console::AdvanceRow() {
  // Below the window (a child may leave the cursor on the last row while the
  // window ends above it) the cursor stays put and the window scrolls.
  if (row_ == window_bottom_ || row_ >= kRows) {
    ScrollWindowUp();
  } else {
    ++row_;
  }
}

void Console::ScrollWindowUp() {
  screen_.ScrollUp(window_top_, window_bottom_, attribute_);
}

uint8_t Console::ColumnsUsed() const {
  // Column 80 counts as 79 cells used while that cell is still free, and as 80 once it is filled
  // and a wrap is due.
  return static_cast<uint8_t>(column_ - 1 + (wrap_pending_ ? 1 : 0));
}

void Console::SetCursorAfter(uint8_t row, uint8_t columns_used) {
  row_ = row;
  wrap_pending_ = columns_used == kColumns;
  column_ = wrap_pending_ ? kColumns : static_cast<uint8_t>(columns_used + 1);
}

LineResult Console::ReadLine(const char* prompt, Text* line) {
  const Text prompt_text = Text::FromString(prompt);
  Print(prompt_text, false);
  LineEditor editor(*this, screen_, keyboard_, prompt_text);
  return keyboard_.IsConsole() ? editor.Edit(line) : editor.Collect(line);
}

CursorPosition Console::VisibleCursor() const { return {row_, column_}; }

void Console::Flush() { screen_.Flush(); }

Failure Console::RunChild(CommandInterpreter& interpreter,
                          const char* script_name) {
  const CursorPosition left = VisibleCursor();
  // The child writes to the same screen, so the cursor is placed and pending output flushed before
  // it starts.
  screen_.PlaceCursor(left);
  screen_.ShowCursor(CursorShape::kNormal);
  screen_.Flush();
  const Failure failure = interpreter.RunScript(script_name);
  const CursorPosition now = screen_.ReadCursor(left);
  screen_.HideCursor();
  // An unmoved cursor keeps wrap_pending_, so text after a full row still goes to the next one. A
  // moved cursor is clamped to the 80 x 25 cells that the layout arithmetic relies on.
  if (now.row != left.row || now.column != left.column) {
    row_ = Clamp(now.row, 1, kRows);
    column_ = Clamp(now.column, 1, kColumns);
    wrap_pending_ = false;
  }
  return failure;
}

void Console::FatalEnd(Failure failure, FailureSite site) {
  LineEnd();
  Text report;
  AppendString(&report, FailureMessage(failure));
  AppendString(&report, " in line 0 of module MORVELIN at address ");
  const SiteAddress address = AddressOf(site);
  AppendHex4(&report, address.segment);
  report.Append(':');
  AppendHex4(&report, address.offset);
  Print(report, true);
  End(EndKind::kAfterReport);
}

void Console::End(EndKind kind) {
  // With redirected input there is no key to wait for, so only the cursor is placed.
  if (kind == EndKind::kAfterReport && keyboard_.IsConsole()) {
    LineEnd();
    Print("Hit any key to return to system", false);
    screen_.PlaceCursor(VisibleCursor());
    screen_.Flush();
    // Dropped after the message is on the screen, so that a key typed earlier does not answer it.
    keyboard_.DropTypeAhead();
    keyboard_.ReadKey();
    LineEnd();
  }
  screen_.PlaceCursor(VisibleCursor());
  screen_.Flush();
}

}  // namespace morvelin
