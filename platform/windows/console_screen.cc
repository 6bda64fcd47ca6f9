#include "platform/windows/console_screen.h"

#include "platform/windows/console_cells.h"

namespace morvelin {
namespace {

// Cursor heights in percent of the cell: a thin line in overwrite mode, the
// whole cell in insert mode.
constexpr DWORD kUnderlineSize = 15;
constexpr DWORD kBlockSize = 100;

}  // namespace

bool ConsoleScreen::Start() {
  if (!GetConsoleScreenBufferInfo(output_, &found_)) return false;
  if (!GetConsoleCursorInfo(output_, &found_cursor_)) {
    found_cursor_.dwSize = 25;
    found_cursor_.bVisible = TRUE;
  }
  last_attribute_ = static_cast<Attribute>(found_.wAttributes & 0x7F);
  top_ = found_.srWindow.Top;
  started_ = true;
  return true;
}

unsigned ConsoleScreen::WindowColumns() const {
  return static_cast<unsigned>(found_.srWindow.Right - found_.srWindow.Left +
                               1);
}

unsigned ConsoleScreen::WindowRows() const {
  return static_cast<unsigned>(found_.srWindow.Bottom - found_.srWindow.Top +
                               1);
}

SHORT ConsoleScreen::BufferRow(uint8_t row) const {
  return static_cast<SHORT>(top_ + row - 1);
}

SHORT ConsoleScreen::BufferColumn(uint8_t column) const {
  return static_cast<SHORT>(found_.srWindow.Left + column - 1);
}

bool ConsoleScreen::HasSize(uint8_t columns, uint8_t rows) {
  return columns_ == columns && rows_ == rows;
}

void ConsoleScreen::SwitchMode(uint8_t columns, uint8_t rows) {
  columns_ = columns;
  rows_ = rows;
  // The whole window is cleared, in the colours it was found in, as a mode
  // switch clears the whole screen.
  const DWORD width = WindowColumns();
  for (unsigned row = 1; row <= WindowRows(); ++row) {
    const COORD at = {found_.srWindow.Left, static_cast<SHORT>(top_ + row - 1)};
    DWORD done = 0;
    FillConsoleOutputCharacterW(output_, L' ', width, at, &done);
    FillConsoleOutputAttribute(output_, found_.wAttributes, width, at, &done);
  }
  wanted_position_ = {1, 1};
}

void ConsoleScreen::PutGlyphs(uint8_t row, uint8_t column,
                              const uint8_t* glyphs, uint8_t count,
                              Attribute attribute) {
  if (count == 0 || row < 1 || column < 1) return;
  CHAR_INFO cells[256];
  for (uint8_t i = 0; i < count; ++i) cells[i] = CellOf(glyphs[i], attribute);
  const COORD size = {static_cast<SHORT>(count), 1};
  const COORD from = {0, 0};
  SMALL_RECT region = {BufferColumn(column), BufferRow(row),
                       static_cast<SHORT>(BufferColumn(column) + count - 1),
                       BufferRow(row)};
  WriteConsoleOutputW(output_, cells, size, from, &region);
  last_attribute_ = attribute;
}

void ConsoleScreen::Fill(uint8_t row, uint8_t column, unsigned count,
                         Attribute attribute) {
  const COORD at = {BufferColumn(column), BufferRow(row)};
  DWORD done = 0;
  FillConsoleOutputCharacterW(output_, L' ', count, at, &done);
  FillConsoleOutputAttribute(output_, ConsoleAttribute(attribute), count, at,
                             &done);
}

void ConsoleScreen::BlankRows(uint8_t top, uint8_t bottom,
                              Attribute attribute) {
  for (unsigned row = top; row <= bottom; ++row) {
    Fill(static_cast<uint8_t>(row), 1, columns_, attribute);
  }
  last_attribute_ = attribute;
}

void ConsoleScreen::ScrollUp(uint8_t top, uint8_t bottom, Attribute attribute) {
  if (top >= bottom) {
    BlankRows(top, bottom, attribute);
    return;
  }
  const SMALL_RECT moved = {BufferColumn(1), BufferRow(top + 1),
                            BufferColumn(columns_), BufferRow(bottom)};
  const SMALL_RECT window = {BufferColumn(1), BufferRow(top),
                             BufferColumn(columns_), BufferRow(bottom)};
  const COORD destination = {BufferColumn(1), BufferRow(top)};
  CHAR_INFO blank = CellOf(' ', attribute);
  // The bottom row, left behind by the move, is filled with the blank.
  ScrollConsoleScreenBufferW(output_, &moved, &window, destination, &blank);
  last_attribute_ = attribute;
}

SMALL_RECT ConsoleScreen::WindowAtTop() const {
  const SMALL_RECT window = {
      found_.srWindow.Left, top_, found_.srWindow.Right,
      static_cast<SHORT>(top_ + found_.srWindow.Bottom - found_.srWindow.Top)};
  return window;
}

void ConsoleScreen::PlaceCursor(CursorPosition position) {
  wanted_position_ = position;
}

void ConsoleScreen::ShowCursor(CursorShape shape) {
  wanted_visible_ = true;
  wanted_shape_ = shape;
}

void ConsoleScreen::HideCursor() { wanted_visible_ = false; }

void ConsoleScreen::Beep() {
  static const char kBell = '\a';
  DWORD written = 0;
  WriteConsoleA(output_, &kBell, 1, &written, nullptr);
}

CursorPosition ConsoleScreen::ReadCursor(CursorPosition assumed) {
  CONSOLE_SCREEN_BUFFER_INFO now = {};
  if (!GetConsoleScreenBufferInfo(output_, &now)) return assumed;
  shown_known_ = false;  // a child may have moved or reshaped it
  // In a buffer taller than the window, a child that printed past the
  // window's last row has moved the window down rather than scrolled what
  // it shows: the screen has scrolled by as many rows, as a screen of that
  // height would, so the program's rows follow, with the window over them.
  const int window_rows = static_cast<int>(WindowRows());
  if (now.dwCursorPosition.Y > top_ + window_rows - 1) {
    top_ = static_cast<SHORT>(now.dwCursorPosition.Y - window_rows + 1);
    SMALL_RECT window = WindowAtTop();
    SetConsoleWindowInfo(output_, TRUE, &window);
  }
  const int row = now.dwCursorPosition.Y - top_ + 1;
  const int column = now.dwCursorPosition.X - found_.srWindow.Left + 1;
  auto clamp = [](int value, int high) {
    return static_cast<uint8_t>(value < 1 ? 1 : (value > high ? high : value));
  };
  return {clamp(row, rows_ != 0 ? rows_ : 25),
          clamp(column, columns_ != 0 ? columns_ : 80)};
}

void ConsoleScreen::Flush() {
  if (!started_) return;
  if (!shown_known_ || shown_attribute_ != last_attribute_) {
    SetConsoleTextAttribute(output_, ConsoleAttribute(last_attribute_));
    shown_attribute_ = last_attribute_;
  }
  const bool look_changes = !shown_known_ ||
                            shown_visible_ != wanted_visible_ ||
                            (wanted_visible_ && shown_shape_ != wanted_shape_);
  // Hidden before it moves, shown after: never a cursor on its way.
  if (look_changes && !wanted_visible_) {
    CONSOLE_CURSOR_INFO hidden = found_cursor_;
    hidden.bVisible = FALSE;
    SetConsoleCursorInfo(output_, &hidden);
  }
  if (!shown_known_ || shown_position_.row != wanted_position_.row ||
      shown_position_.column != wanted_position_.column) {
    const COORD at = {BufferColumn(wanted_position_.column),
                      BufferRow(wanted_position_.row)};
    SetConsoleCursorPosition(output_, at);
    shown_position_ = wanted_position_;
  }
  if (look_changes && wanted_visible_) {
    CONSOLE_CURSOR_INFO shown = found_cursor_;
    shown.bVisible = TRUE;
    if (wanted_shape_ == CursorShape::kUnderline) shown.dwSize = kUnderlineSize;
    if (wanted_shape_ == CursorShape::kBlock) shown.dwSize = kBlockSize;
    SetConsoleCursorInfo(output_, &shown);
  }
  shown_visible_ = wanted_visible_;
  shown_shape_ = wanted_shape_;
  shown_known_ = true;
}

void ConsoleScreen::Finish() {
  if (!started_) return;
  Flush();
  CONSOLE_SCREEN_BUFFER_INFO now = {};
  if (GetConsoleScreenBufferInfo(output_, &now)) {
    // Only what a child program may have changed is set back.
    if (now.dwSize.X != found_.dwSize.X || now.dwSize.Y != found_.dwSize.Y) {
      SetConsoleScreenBufferSize(output_, found_.dwSize);
    }
    // The window as found, over the rows the program ended in.
    SMALL_RECT window = WindowAtTop();
    if (now.srWindow.Left != window.Left || now.srWindow.Top != window.Top ||
        now.srWindow.Right != window.Right ||
        now.srWindow.Bottom != window.Bottom) {
      SetConsoleWindowInfo(output_, TRUE, &window);
    }
  }
  SetConsoleCursorInfo(output_, &found_cursor_);
  SetConsoleTextAttribute(output_, found_.wAttributes);
}

}  // namespace morvelin
