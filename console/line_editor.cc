#include "console/line_editor.h"

namespace morvelin {

namespace {

constexpr uint8_t kTabWidth = 8;

}  // namespace

LineEditor::LineEditor(Console& console, Screen& screen, Keyboard& keyboard)
    : console_(console),
      screen_(screen),
      keyboard_(keyboard),
      start_row_(console.Cursor().row),
      // A prompt that filled column 80 puts the line's first cell on the
      // next row: offset 80 is exactly that.
      start_offset_(console.ColumnsUsed()) {}

int LineEditor::RowOf(int index) const {
  return start_row_ + (start_offset_ + index) / Console::kColumns;
}

uint8_t LineEditor::ColumnOf(int index) const {
  return static_cast<uint8_t>((start_offset_ + index) % Console::kColumns + 1);
}

void LineEditor::ScrollIntoView(int index) {
  while (RowOf(index) > console_.WindowBottom()) {
    console_.ScrollWindowUp();
    --start_row_;
    scrolled_ = true;
  }
}

void LineEditor::Redraw(uint8_t from, uint8_t old_length) {
  const uint8_t end = old_length > line_.Length() ? old_length : line_.Length();
  if (end == 0) return;
  ScrollIntoView(end - 1);
  uint8_t cells[Console::kColumns];
  int index = from;
  while (index < end) {
    const int row = RowOf(index);
    const uint8_t column = ColumnOf(index);
    uint8_t count = 0;
    while (index < end && RowOf(index) == row) {
      cells[count++] = index < line_.Length() ? line_.At(index) : ' ';
      ++index;
    }
    // Rows that scrolled off the top of the window are gone; a line that
    // began outside the window and never scrolled is drawn where it is.
    if (row >= 1 && (row >= console_.WindowTop() || !scrolled_)) {
      screen_.PutGlyphs(static_cast<uint8_t>(row), column, cells, count,
                        console_.CurrentAttribute());
    }
  }
}

void LineEditor::PlaceCursor() {
  ScrollIntoView(cursor_);
  screen_.PlaceCursor(
      {static_cast<uint8_t>(RowOf(cursor_)), ColumnOf(cursor_)});
}

void LineEditor::ShowCursor() {
  screen_.ShowCursor(insert_mode_ ? CursorShape::kBlock
                                  : CursorShape::kUnderline);
}

bool LineEditor::Type(uint8_t byte) {
  if (!insert_mode_ && cursor_ < line_.Length()) {
    line_.Set(cursor_, byte);
    Redraw(cursor_, line_.Length());
    ++cursor_;
    return true;
  }
  const uint8_t old_length = line_.Length();
  if (!line_.Insert(cursor_, byte)) {
    screen_.Beep();
    return false;
  }
  Redraw(cursor_, old_length);
  ++cursor_;
  return true;
}

void LineEditor::Remove(uint8_t index) {
  const uint8_t old_length = line_.Length();
  line_.Erase(index);
  Redraw(index, old_length);
}

void LineEditor::MoveConsoleToLineEnd() {
  const int after_last = start_offset_ + line_.Length();
  if (after_last == 0) {
    console_.SetCursorAfter(static_cast<uint8_t>(start_row_), 0);
    return;
  }
  const int last = after_last - 1;
  // The console's cursor must stand on the screen even when the line's end
  // was never drawn.
  ScrollIntoView(last - start_offset_);
  console_.SetCursorAfter(
      static_cast<uint8_t>(start_row_ + last / Console::kColumns),
      static_cast<uint8_t>(last % Console::kColumns + 1));
}

LineResult LineEditor::Finish(LineResult result, Text* out) {
  MoveConsoleToLineEnd();
  if (result == LineResult::kLine) console_.Print("", true);
  if (result == LineResult::kBreak) console_.Print("*Break*", false);
  screen_.HideCursor();
  *out = line_;
  return result;
}

LineResult LineEditor::Edit(Text* line) {
  ShowCursor();
  for (;;) {
    PlaceCursor();
    screen_.Flush();
    const Key key = keyboard_.ReadKey();
    switch (key.code) {
      case KeyCode::kCharacter:
        Type(key.byte);
        break;
      case KeyCode::kTab:
        for (uint8_t blanks = kTabWidth - cursor_ % kTabWidth; blanks > 0;
             --blanks) {
          if (!Type(' ')) break;
        }
        break;
      case KeyCode::kBackspace:
        if (cursor_ > 0) Remove(--cursor_);
        break;
      case KeyCode::kDelete:
        if (cursor_ < line_.Length()) Remove(cursor_);
        break;
      case KeyCode::kLeft:
        if (cursor_ > 0) --cursor_;
        break;
      case KeyCode::kRight:
        if (cursor_ < line_.Length()) ++cursor_;
        break;
      case KeyCode::kUp:
        if (cursor_ >= Console::kColumns) cursor_ -= Console::kColumns;
        break;
      case KeyCode::kDown:
        if (line_.Length() - cursor_ >= Console::kColumns) {
          cursor_ += Console::kColumns;
        }
        break;
      case KeyCode::kHome:
        cursor_ = 0;
        break;
      case KeyCode::kEnd:
        cursor_ = line_.Length();
        break;
      case KeyCode::kEscape: {
        const uint8_t old_length = line_.Length();
        line_.Clear();
        cursor_ = 0;
        Redraw(0, old_length);
        break;
      }
      case KeyCode::kInsert:
        insert_mode_ = !insert_mode_;
        ShowCursor();
        break;
      case KeyCode::kRefused:
        screen_.Beep();
        break;
      case KeyCode::kOther:
        break;
      case KeyCode::kEnter:
        return Finish(LineResult::kLine, line);
      case KeyCode::kBreak:
        return Finish(LineResult::kBreak, line);
      case KeyCode::kEndOfInput:
        return Finish(LineResult::kInputEnded, line);
    }
  }
}

LineResult LineEditor::Collect(Text* line) {
  for (;;) {
    screen_.Flush();
    const Key key = keyboard_.ReadKey();
    switch (key.code) {
      case KeyCode::kCharacter:
        // Past 255 bytes the rest of the line is dropped.
        line_.Append(key.byte);
        break;
      case KeyCode::kEnter:
        Redraw(0, 0);
        return Finish(LineResult::kLine, line);
      case KeyCode::kBreak:
        Redraw(0, 0);
        return Finish(LineResult::kBreak, line);
      case KeyCode::kEndOfInput:
        // A last line without a line end is still a line; the end of input
        // comes at the next read.
        if (line_.IsEmpty()) return Finish(LineResult::kInputEnded, line);
        Redraw(0, 0);
        return Finish(LineResult::kLine, line);
      default:
        break;
    }
  }
}

}  // namespace morvelin
