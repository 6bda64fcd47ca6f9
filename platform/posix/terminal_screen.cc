#include "platform/posix/terminal_screen.h"

#include <time.h>

#include "platform/posix/cp437.h"
#include "platform/posix/cursor_report.h"
#include "platform/posix/vt_sequences.h"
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

uint8_t Clamp(unsigned value, unsigned high) {
  if (value < 1) return 1;
  return static_cast<uint8_t>(value > high ? high : value);
}

}  // namespace

TerminalScreen::TerminalScreen(int fd, TerminalInput* input)
    : fd_(fd), input_(input) {
  // The console wraps and scrolls by itself; a terminal wrapping on its own
  // after column 80 would move everything after it.
  AppendAutowrap(&out_, false);
}

bool TerminalScreen::HasSize(uint8_t columns, uint8_t rows) {
  return columns_ == columns && rows_ == rows;
}

void TerminalScreen::SwitchMode(uint8_t columns, uint8_t rows) {
  columns_ = columns;
  rows_ = rows;
  AppendDefaultColours(&out_);
  AppendEraseDisplay(&out_);
  cursor_known_ = false;
  MoveTo(1, 1);
  colours_known_ = false;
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
  // With autowrap off the cursor sticks at the last column; the next write
  // must place it anew.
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
    // scroll runs in the default colours and only the 80 cells of the new
    // row are painted.
    AppendDefaultColours(&out_);
    colours_known_ = false;
    AppendScrollRegion(&out_, top, bottom);
    AppendCursorPosition(&out_, bottom, 1);
    out_.push_back('\n');
    // No scroll region stays behind for a child or for the terminal after
    // the program; resetting it homes the cursor.
    AppendResetScrollRegion(&out_);
    cursor_known_ = false;
  }
  BlankRow(bottom, attribute);
}

void TerminalScreen::PlaceCursor(CursorPosition position) {
  MoveTo(position.row, position.column);
}

void TerminalScreen::ShowCursor(CursorShape shape) {
  AppendCursorShape(&out_, shape);
  AppendShowCursor(&out_);
}

void TerminalScreen::HideCursor() { AppendHideCursor(&out_); }

void TerminalScreen::Beep() { AppendBell(&out_); }

CursorPosition TerminalScreen::ReadCursor(CursorPosition assumed) {
  ForgetTerminalState();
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
  if (out_.empty()) return;
  // Nothing can be done about a terminal that is gone; the keyboard sees
  // the hangup.
  WriteAll(fd_, out_.data(), out_.size());
  out_.clear();
}

void TerminalScreen::HandOver() {
  AppendAutowrap(&out_, true);
  Flush();
}

void TerminalScreen::TakeBack() {
  AppendAutowrap(&out_, false);
  ForgetTerminalState();
}

void TerminalScreen::MoveTo(unsigned row, unsigned column) {
  if (cursor_known_ && cursor_row_ == row && cursor_column_ == column) return;
  AppendCursorPosition(&out_, row, column);
  cursor_known_ = true;
  cursor_row_ = row;
  cursor_column_ = column;
}

void TerminalScreen::UseColours(Attribute attribute) {
  if (colours_known_ && colours_ == attribute) return;
  AppendColours(&out_, attribute);
  colours_known_ = true;
  colours_ = attribute;
}

void TerminalScreen::BlankRow(unsigned row, Attribute attribute) {
  MoveTo(row, 1);
  UseColours(attribute);
  AppendEraseCharacters(&out_, kColumns);
}

void TerminalScreen::ForgetTerminalState() {
  cursor_known_ = false;
  colours_known_ = false;
}

}  // namespace morvelin
