#include "platform/posix/terminal_screen.h"

#include <termios.h>
#include <time.h>

#include "platform/posix/cp437.h"
#include "platform/posix/signals.h"
#include "platform/posix/vt.h"
#include "platform/posix/write_all.h"

namespace morvelin {
namespace {

constexpr unsigned kColumns = 80;
constexpr unsigned kRows = 25;

long MillisecondsNow() {
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// False where the terminal's output processing would turn a CR into a line
// feed or drop it. An output that is no terminal passes bytes as they are.
bool CarriageReturnIsExact(int fd) {
  termios settings = {};
  if (tcgetattr(fd, &settings) != 0) return true;
  if ((settings.c_oflag & OPOST) == 0) return true;
  return (settings.c_oflag & (OCRNL | ONOCR)) == 0;
}

uint8_t Clamp(unsigned value, unsigned high) {
  if (value < 1) return 1;
  return static_cast<uint8_t>(value > high ? high : value);
}

}  // namespace

TerminalScreen::TerminalScreen(int fd, TerminalInput* input)
    : fd_(fd), input_(input) {
  ForgetTerminal();
}

bool TerminalScreen::HasSize(uint8_t columns, uint8_t rows) {
  return columns_ == columns && rows_ == rows;
}

void TerminalScreen::SwitchMode(uint8_t columns, uint8_t rows) {
  columns_ = columns;
  rows_ = rows;
  UseDefaultBackground();
  AppendEraseDisplay(&out_);
  ResetMargins();  // also homes the cursor
}

void TerminalScreen::PutGlyphs(uint8_t row, uint8_t column,
                               const uint8_t* glyphs, uint8_t count,
                               Attribute attribute) {
  if (count == 0) return;
  MoveTo(row, column);
  UseColours(attribute);
  char utf8[3];
  for (uint8_t i = 0; i < count; ++i) {
    out_.append(utf8, AppendGlyphUtf8(glyphs[i], utf8));
  }
  cursor_column_ += count;
  // After column 80 the cursor stands on it with a wrap due, or past it on a
  // wider terminal: the next write places it anew.
  if (cursor_column_ > kColumns) cursor_known_ = false;
}

void TerminalScreen::BlankRows(uint8_t top, uint8_t bottom,
                               Attribute attribute) {
  for (unsigned row = top; row <= bottom; ++row) BlankRow(row, attribute);
}

void TerminalScreen::ScrollUp(uint8_t top, uint8_t bottom,
                              Attribute attribute) {
  if (top < bottom) {
    // The terminal fills the row it brings in across its whole width, so the
    // scroll runs in the default background and only the 80 cells of the new
    // row are painted.
    UseDefaultBackground();
    if (margins_ != Margins::kRegion || region_top_ != top ||
        region_bottom_ != bottom) {
      AppendScrollRegion(&out_, top, bottom);
      margins_ = Margins::kRegion;
      region_top_ = top;
      region_bottom_ = bottom;
      cursor_known_ = false;  // homed, to the top margin in origin mode
    }
    MoveTo(bottom, 1);
    // At the bottom margin the line feed scrolls and the cursor stays.
    out_.push_back('\n');
  }
  BlankRow(bottom, attribute);
}

void TerminalScreen::PlaceCursor(CursorPosition position) {
  MoveTo(position.row, position.column);
}

void TerminalScreen::ShowCursor(CursorShape shape) {
  wanted_visible_ = true;
  wanted_shape_ = shape;
}

void TerminalScreen::HideCursor() { wanted_visible_ = false; }

void TerminalScreen::Beep() { AppendBell(&out_); }

CursorPosition TerminalScreen::ReadCursor(CursorPosition assumed) {
  ForgetTerminal();
  if (input_ == nullptr) {
    Flush();
    return assumed;
  }
  AppendCursorQuery(&out_);
  Flush();
  std::string arrived;
  unsigned row = 0;
  unsigned column = 0;
  bool answered = false;
  const long deadline = MillisecondsNow() + kCursorReportWaitMs;
  for (;;) {
    const long left = deadline - MillisecondsNow();
    if (left <= 0) break;
    const TerminalInput::Status status =
        input_->ReadMore(static_cast<int>(left), &arrived);
    if (status == TerminalInput::Status::kData) {
      if (ExtractCursorReport(&arrived, &row, &column)) {
        answered = true;
        break;
      }
    } else if (status != TerminalInput::Status::kInterrupted) {
      break;
    }
  }
  // Keys typed while the child ran or while waiting stay type-ahead.
  input_->Keep(arrived);
  if (!answered) return assumed;
  cursor_known_ = true;
  cursor_row_ = row;
  cursor_column_ = column;
  return CursorPosition{Clamp(row, kRows), Clamp(column, kColumns)};
}

void TerminalScreen::Flush() {
  CatchUpAfterStop();
  // No scroll region stays behind for a child, nor while the program waits:
  // a resized terminal may drop it meanwhile.
  if (margins_ == Margins::kRegion) ResetRegionKeepingCursor();
  ApplyCursorLook();
  if (out_.empty()) return;
  // Nothing can be done about a terminal that is gone; the keyboard sees
  // the hangup.
  WriteAll(fd_, out_.data(), out_.size());
  out_.clear();
}

void TerminalScreen::CatchUpAfterStop() {
  if (!TakeTerminalContinued()) return;
  const bool cursor_was_known = cursor_known_;
  const unsigned row = cursor_row_;
  const unsigned column = cursor_column_;
  ForgetTerminal();
  if (cursor_was_known) MoveTo(row, column);
  Flush();
}

void TerminalScreen::MoveTo(unsigned row, unsigned column) {
  if (cursor_known_ && cursor_row_ == row && cursor_column_ == column) return;
  // Margins a child may have left are reset at the first move after it
  // (three bytes, and the cursor is placed absolutely anyway), so that later
  // moves to the next row can be a CR LF.
  if (margins_ == Margins::kUnknown && line_moves_exact_) {
    ResetMargins();
    if (row == 1 && column == 1) return;
  }
  std::string absolute;
  AppendCursorPosition(&absolute, row, column);
  std::string relative;
  if (cursor_known_) {
    if (row == cursor_row_) {
      if (column == 1 && line_moves_exact_) {
        relative = "\r";
      } else if (column > cursor_column_) {
        AppendCursorForward(&relative, column - cursor_column_);
      } else {
        AppendCursorBackward(&relative, cursor_column_ - column);
      }
    } else if (row == cursor_row_ + 1 && row <= kRows && column == 1 &&
               line_moves_exact_ && LineFeedOnlyMovesDown()) {
      relative = "\r\n";
    }
  }
  out_.append(!relative.empty() && relative.size() < absolute.size()
                  ? relative
                  : absolute);
  cursor_known_ = true;
  cursor_row_ = row;
  cursor_column_ = column;
}

void TerminalScreen::UseColours(Attribute attribute) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  unsigned parameters[3];
  unsigned count = 0;
  // After a child the rendition may hold anything (bold, reverse, ...).
  if (!rendition_known_) parameters[count++] = kSgrReset;
  if (!rendition_known_ || foreground_ != foreground) {
    parameters[count++] = SgrForeground(static_cast<uint8_t>(foreground));
  }
  if (!rendition_known_ || background_ != background) {
    parameters[count++] = SgrBackground(static_cast<uint8_t>(background));
  }
  if (count == 0) return;
  AppendSgr(&out_, parameters, count);
  rendition_known_ = true;
  foreground_ = foreground;
  background_ = background;
}

void TerminalScreen::UseDefaultBackground() {
  if (!rendition_known_) {
    AppendDefaultColours(&out_);
    rendition_known_ = true;
    foreground_ = kDefaultColour;
    background_ = kDefaultColour;
    return;
  }
  if (background_ == kDefaultColour) return;
  AppendSgr(&out_, &kSgrDefaultBackground, 1);
  background_ = kDefaultColour;
}

void TerminalScreen::BlankRow(unsigned row, Attribute attribute) {
  MoveTo(row, 1);
  UseColours(attribute);
  AppendEraseCharacters(&out_, kColumns);
}

bool TerminalScreen::LineFeedOnlyMovesDown() const {
  // Below row 25 is the terminal's last row at the earliest, so a line feed
  // from above it scrolls only at a bottom margin the screen set.
  switch (margins_) {
    case Margins::kWhole:
      return true;
    case Margins::kRegion:
      return cursor_row_ != region_bottom_;
    case Margins::kUnknown:
      break;
  }
  return false;
}

void TerminalScreen::ResetMargins() {
  AppendResetScrollRegion(&out_);
  margins_ = Margins::kWhole;
  // Home is row 1, column 1 with or without origin mode once the margins
  // are the whole terminal's.
  cursor_known_ = true;
  cursor_row_ = 1;
  cursor_column_ = 1;
}

void TerminalScreen::ResetRegionKeepingCursor() {
  // DECSC and DECRC around the reset keep the cursor (and the rendition,
  // which is the one saved) in seven bytes; a known cursor may be placed
  // back for less.
  std::string back;
  if (cursor_known_) AppendCursorPosition(&back, cursor_row_, cursor_column_);
  if (!cursor_known_ || back.size() > 4) {
    AppendSaveCursor(&out_);
    AppendResetScrollRegion(&out_);
    AppendRestoreCursor(&out_);
    margins_ = Margins::kWhole;
    return;
  }
  const unsigned row = cursor_row_;
  const unsigned column = cursor_column_;
  ResetMargins();
  MoveTo(row, column);
}

void TerminalScreen::ApplyCursorLook() {
  if (!wanted_visible_) {
    if (!visibility_known_ || visible_) AppendHideCursor(&out_);
  } else {
    if (!shape_known_ || shape_ != wanted_shape_) {
      AppendCursorShape(&out_, wanted_shape_);
    }
    if (!visibility_known_ || !visible_) AppendShowCursor(&out_);
    shape_known_ = true;
    shape_ = wanted_shape_;
  }
  visibility_known_ = true;
  visible_ = wanted_visible_;
}

void TerminalScreen::ForgetTerminal() {
  cursor_known_ = false;
  rendition_known_ = false;
  margins_ = Margins::kUnknown;
  shape_known_ = false;
  visibility_known_ = false;
  line_moves_exact_ = CarriageReturnIsExact(fd_);
}

}  // namespace morvelin
