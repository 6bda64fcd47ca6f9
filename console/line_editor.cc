/*
 * Edits one input line after a fixed prompt, or gathers it from redirected input. Prompt and line
 * form one strip of cells, 80 to a row, and origin_ is the screen row of the strip's row 0; when
 * the strip scrolls, origin_ moves and may end up above the view. Keys change line_ and cursor_
 * and mark the changed span; Show then brings the cursor's row into view, draws the span and
 * places the cursor. Finish draws what is left and gives the cursor back to Console.
 */
#include "console/line_editor.h"

namespace morvelin {

namespace {

constexpr uint8_t kTabWidth = 8;
constexpr int kColumns = Console::kColumns;

}  // namespace

LineEditor::LineEditor(Console& console, Screen& screen, Keyboard& keyboard,
                       const Text& prompt)
    : console_(console),
      screen_(screen),
      keyboard_(keyboard),
      prompt_(prompt),
      // A prompt that filled column 80 puts the line's first cell on the
      // next row: offset 80 is exactly that.
      start_offset_(console.ColumnsUsed()),
      origin_(console.Cursor().row) {
  const uint8_t row = console.Cursor().row;
  const uint8_t top = console.WindowTop();
  const uint8_t bottom = console.WindowBottom();
  view_is_window_ = row >= top && row <= bottom;
  // The view always contains the starting row. With a window of rows 5 to 20, a start in row 10
  // gives the view 5 to 20, row 3 gives 3 to 20, and row 23 gives 23 to 25.
  view_top_ = row < top ? row : (row > bottom ? row : top);
  view_bottom_ = row > bottom ? Console::kRows : bottom;
}

uint8_t LineEditor::ColumnOf(int index) const {
  return static_cast<uint8_t>(CellOf(index) % kColumns + 1);
}

bool LineEditor::InView(int line_row) const {
  const int row = origin_ + line_row;
  return row >= view_top_ && row <= view_bottom_;
}

uint8_t LineEditor::ScreenRow(int line_row) const {
  return static_cast<uint8_t>(origin_ + line_row);
}

// Moves the view so that line row `wanted` fits if possible and `needed` fits for certain; the
// second test comes last so that it wins. In a view of rows 23 to 25 with origin 23, wanted 3 and
// needed 0, the origin goes to 22 and then back to 23.
void LineEditor::Frame(int needed, int wanted) {
  int origin = origin_;
  if (origin + wanted > view_bottom_) origin = view_bottom_ - wanted;
  if (origin + needed < view_top_) origin = view_top_ - needed;
  if (origin != origin_) MoveView(origin);
}

void LineEditor::MoveView(int origin) {
  const int rows_up = origin_ - origin;
  const int height = view_bottom_ - view_top_ + 1;
  origin_ = origin;
  // Inside the window the rows move up as all output does; elsewhere, or
  // moving back, the view is drawn afresh.
  if (!view_is_window_ || rows_up <= 0 || rows_up >= height) {
    Repaint();
    return;
  }
  for (int i = 0; i < rows_up; ++i) console_.ScrollWindowUp();
  // The rows that came in are blank; they are drawn with the rest of what
  // changed, in the line's order.
  const int first = (view_bottom_ - rows_up + 1 - origin_) * kColumns;
  const int end = (view_bottom_ + 1 - origin_) * kColumns;
  MarkChanged(IndexClamped(first - start_offset_),
              IndexClamped(end - start_offset_));
}

// Cells of the prompt give negative indexes and cells after the text give too large ones; both are
// cut to the line's ends.
uint8_t LineEditor::IndexClamped(int index) const {
  if (index < 0) return 0;
  return index > line_.Length() ? line_.Length() : static_cast<uint8_t>(index);
}

void LineEditor::Repaint() {
  screen_.BlankRows(view_top_, view_bottom_, console_.CurrentAttribute());
  for (int row = view_top_; row <= view_bottom_; ++row) {
    // Rows above origin_ stay blank, even if a long prompt began there.
    if (row >= origin_) DrawRow(row - origin_);
  }
  changed_end_ = changed_from_;  // all of it is drawn
}

void LineEditor::DrawRow(int line_row) {
  // Cells the prompt holds on this row, then the line's; the rest is blank.
  const int prompt_first = start_offset_ - prompt_.Length();
  const int line_end = start_offset_ + line_.Length();
  int first = line_row * kColumns;
  const int row_end = first + kColumns;
  if (first < prompt_first) first = prompt_first;
  const int end = line_end < row_end ? line_end : row_end;
  if (first >= end) return;
  uint8_t cells[kColumns];
  uint8_t count = 0;
  for (int cell = first; cell < end; ++cell) {
    cells[count++] = cell < start_offset_ ? prompt_.At(cell - prompt_first)
                                          : line_.At(cell - start_offset_);
  }
  screen_.PutGlyphs(ScreenRow(line_row),
                    static_cast<uint8_t>(first % kColumns + 1), cells, count,
                    console_.CurrentAttribute());
}

void LineEditor::DrawChanged() {
  uint8_t cells[kColumns];
  int index = changed_from_;
  while (index < changed_end_) {
    const int row = RowOf(index);
    const uint8_t column = ColumnOf(index);
    uint8_t count = 0;
    while (index < changed_end_ && RowOf(index) == row) {
      // Indexes past the end are cells the line has given up, so blanks overwrite them.
      cells[count++] = index < line_.Length() ? line_.At(index) : ' ';
      ++index;
    }
    if (InView(row)) {
      screen_.PutGlyphs(ScreenRow(row), column, cells, count,
                        console_.CurrentAttribute());
    }
  }
  changed_end_ = changed_from_;
}

// Marks up to the longer of the old and new lengths. Erasing index 2 of 5 characters marks 2 to 4,
// so that the old last cell is blanked.
void LineEditor::Changed(uint8_t from, uint8_t old_length) {
  MarkChanged(from, old_length > line_.Length() ? old_length : line_.Length());
}

void LineEditor::MarkChanged(uint8_t from, uint8_t end) {
  if (from >= end) return;
  // Equal bounds mean that nothing is marked, whatever their value. Otherwise the spans merge into
  // one, gaps included: 2 to 3 and 7 to 9 become 2 to 9.
  if (changed_end_ == changed_from_) {
    changed_from_ = from;
    changed_end_ = end;
    return;
  }
  if (from < changed_from_) changed_from_ = from;
  if (end > changed_end_) changed_end_ = end;
}

void LineEditor::Show() {
  const int needed = RowOf(cursor_);
  int wanted = needed;
  // Text changed below the cursor should show too, but the cursor's row has priority in Frame.
  if (changed_end_ > changed_from_ && RowOf(changed_end_ - 1) > wanted) {
    wanted = RowOf(changed_end_ - 1);
  }
  Frame(needed, wanted);
  DrawChanged();
  screen_.PlaceCursor({ScreenRow(needed), ColumnOf(cursor_)});
}

void LineEditor::ShowCursorShape() {
  screen_.ShowCursor(insert_mode_ ? CursorShape::kBlock
                                  : CursorShape::kUnderline);
}

bool LineEditor::Type(uint8_t byte) {
  // Overwriting keeps the length, so it works even in a full line. At the line's end both modes
  // insert.
  if (!insert_mode_ && cursor_ < line_.Length()) {
    line_.Set(cursor_, byte);
    Changed(cursor_, line_.Length());
    ++cursor_;
    return true;
  }
  const uint8_t old_length = line_.Length();
  if (!line_.Insert(cursor_, byte)) {
    screen_.Beep();
    return false;
  }
  Changed(cursor_, old_length);
  ++cursor_;
  return true;
}

void LineEditor::Remove(uint8_t index) {
  const uint8_t old_length = line_.Length();
  line_.Erase(index);
  Changed(index, old_length);
}

LineResult LineEditor::Finish(LineResult result, Text* out) {
  // The last cell the prompt or the line uses, or none at all.
  const int last = CellOf(line_.Length()) - 1;
  const int row = last < 0 ? 0 : last / kColumns;
  Frame(row, row);
  DrawChanged();
  console_.SetCursorAfter(
      ScreenRow(row), static_cast<uint8_t>(last < 0 ? 0 : last % kColumns + 1));
  if (result == LineResult::kLine) console_.Print("", true);
  if (result == LineResult::kBreak) console_.Print("*Break*", false);
  screen_.HideCursor();
  *out = line_;
  return result;
}

LineResult LineEditor::Edit(Text* line) {
  ShowCursorShape();
  for (;;) {
    Show();
    screen_.Flush();
    const Key key = keyboard_.ReadKey();
    switch (key.code) {
      case KeyCode::kCharacter:
        Type(key.byte);
        break;
      case KeyCode::kTab:
        // Blanks up to the next multiple of 8, counted from the line's start and not the screen's
        // edge: 5 from index 3, 8 from index 8. In overwrite mode they replace characters.
        for (uint8_t blanks = kTabWidth - cursor_ % kTabWidth; blanks > 0;
             --blanks) {
          // Stops at the first refusal, so a full line beeps once.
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
        // 80 characters are one screen row, so the column is kept; with fewer before the cursor it
        // stays put.
        if (cursor_ >= kColumns) cursor_ -= kColumns;
        break;
      case KeyCode::kDown:
        // Moves only if the target is within the line or just after it: from 20, a length of 100
        // allows it and 99 does not.
        if (line_.Length() - cursor_ >= kColumns) cursor_ += kColumns;
        break;
      case KeyCode::kHome:
        cursor_ = 0;
        break;
      case KeyCode::kEnd:
        cursor_ = line_.Length();
        break;
      case KeyCode::kEscape: {
        // Taken before Clear, since Changed needs it to blank the old text.
        const uint8_t old_length = line_.Length();
        line_.Clear();
        cursor_ = 0;
        Changed(0, old_length);
        break;
      }
      case KeyCode::kInsert:
        insert_mode_ = !insert_mode_;
        ShowCursorShape();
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
        // Unlike Collect, this reports the end of input even when part of a line has been typed.
        return Finish(LineResult::kInputEnded, line);
    }
  }
}

// Gathers bytes without drawing them; the whole line appears at once when Finish draws it.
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
        // Nothing was marked while collecting, so this marks the whole line for Finish to draw.
        Changed(0, 0);
        return Finish(LineResult::kLine, line);
      case KeyCode::kBreak:
        Changed(0, 0);
        return Finish(LineResult::kBreak, line);
      case KeyCode::kEndOfInput:
        // A last line without a line end is still a line; the end of input
        // comes at the next read.
        if (line_.IsEmpty()) return Finish(LineResult::kInputEnded, line);
        Changed(0, 0);
        return Finish(LineResult::kLine, line);
      default:
        break;
    }
  }
}

}  // namespace morvelin
