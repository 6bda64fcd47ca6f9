#include "platform/posix/terminal_screen.h"

#include <string.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <termios.h>
#include <time.h>

#include <algorithm>
#include <cstdio>

#include "platform/common/write_all.h"
#include "platform/posix/signals.h"
#include "platform/posix/vt.h"

namespace morvelin {
namespace {

constexpr unsigned kColumns = TerminalScreen::kColumns;
constexpr unsigned kRows = TerminalScreen::kRows;
// How often the wait for a terminal that is too small looks at its size
// even without a resize signal.
constexpr long kSizeCheckMs = 1000;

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

// False, with the size, for a terminal smaller than the screen; one that
// does not tell its size is taken as large enough.
bool LargeEnough(int fd, unsigned* columns, unsigned* rows) {
  winsize size = {};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) return true;
  if (size.ws_col == 0 || size.ws_row == 0) return true;
  *columns = size.ws_col;
  *rows = size.ws_row;
  return size.ws_col >= kColumns && size.ws_row >= kRows;
}

}  // namespace

bool ErasesInColour(const char* term) {
  return term == nullptr || strncmp(term, "screen", 6) != 0;
}

bool PromisesTrueColour(const char* colorterm) {
  return colorterm != nullptr && (strcmp(colorterm, "truecolor") == 0 ||
                                  strcmp(colorterm, "24bit") == 0);
}

TerminalScreen::TerminalScreen(int fd, TerminalInput* input, TerminalLook look)
    : fd_(fd), input_(input), look_(look), encoder_(look.characters) {
  ForgetTerminal();
}

bool TerminalScreen::HasSize(uint8_t columns, uint8_t rows) {
  return columns_ == columns && rows_ == rows;
}

void TerminalScreen::SwitchMode(uint8_t columns, uint8_t rows) {
  columns_ = columns;
  rows_ = rows;
  for (auto& row : cells_) {
    for (Cell& cell : row) cell = Cell{' ', kDefaultAttribute};
  }
  kept_row_ = 1;
  kept_column_ = 1;
  UseDefaultBackground();
  AppendEraseDisplay(&out_);
  ResetMargins();  // also homes the cursor
}

void TerminalScreen::PutGlyphs(uint8_t row, uint8_t column,
                               const uint8_t* glyphs, uint8_t count,
                               Attribute attribute) {
  if (count == 0) return;
  for (unsigned i = 0; i < count && column + i <= kColumns; ++i) {
    cells_[row - 1][column - 1 + i] = Cell{glyphs[i], attribute};
  }
  kept_row_ = row;
  kept_column_ = column + count > kColumns ? kColumns : column + count;
  MoveTo(row, column);
  UseColours(attribute);
  AppendGlyphs(glyphs, count);
}

void TerminalScreen::AppendGlyphs(const uint8_t* glyphs, unsigned count) {
  encoder_.Append(glyphs, count, &out_);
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
  for (unsigned row = top; row < bottom; ++row) {
    memcpy(cells_[row - 1], cells_[row], sizeof cells_[row]);
  }
  // The terminal fills the row it brings in across its whole width in the
  // current background. When that width is the screen's, the scroll runs
  // in the window's colours and the new row needs nothing more; on a wider
  // terminal it runs in the default background and only the 80 cells of
  // the new row are painted.
  const bool scroll_fills_row = look_.background_erase && exactly_80_columns_;
  if (top < bottom) {
    if (scroll_fills_row) {
      UseColours(attribute);
    } else {
      UseDefaultBackground();
    }
    if (margins_ != Margins::kRegion || region_top_ != top ||
        region_bottom_ != bottom) {
      SetMarginsAndMoveTo(Margins::kRegion, top, bottom, bottom, 1);
    } else {
      MoveTo(bottom, 1);
    }
    // At the bottom margin the line feed scrolls and the cursor stays.
    out_.push_back('\n');
    if (scroll_fills_row) {
      for (Cell& cell : cells_[bottom - 1]) cell = Cell{' ', attribute};
      kept_row_ = bottom;
      kept_column_ = 1;
      return;
    }
  }
  BlankRow(bottom, attribute);
}

void TerminalScreen::PlaceCursor(CursorPosition position) {
  kept_row_ = position.row;
  kept_column_ = position.column;
  MoveTo(position.row, position.column);
}

void TerminalScreen::ShowCursor(CursorShape shape) {
  wanted_visible_ = true;
  wanted_shape_ = shape;
}

void TerminalScreen::HideCursor() { wanted_visible_ = false; }

void TerminalScreen::Beep() { AppendBell(&out_); }

CursorPosition TerminalScreen::ReadCursor(CursorPosition assumed) {
  winsize size = {};
  if (ioctl(fd_, TIOCGWINSZ, &size) == 0 &&
      (size.ws_col != known_columns_ || size.ws_row != known_rows_)) {
    repaint_due_ = true;
  }
  CatchUp();
  ForgetTerminal();
  // The modes a child may have left are set as the screen and the keys
  // need them, before the query: the main screen's cursor is the one asked
  // for. Origin mode goes off after it, as that homes the cursor; the
  // position is unknown from then on and the next move sets it.
  AppendModesReset(&out_);
  kept_row_ = assumed.row;
  kept_column_ = assumed.column;
  if (input_ == nullptr || !terminal_answers_) {
    AppendOriginModeOff(&out_);
    Write(Look::kSet, true);
    return assumed;
  }
  // Whatever was typed while the child ran is type-ahead, taken in before
  // the query is sent: only what arrives after it can be the answer, so a
  // key that looks like one (Shift-F3 is ESC [ 1 ; 2 R) stays a key.
  std::string typed;
  for (int reads = 0; reads < 64; ++reads) {
    if (input_->ReadMore(0, &typed) != TerminalInput::Status::kData) break;
  }
  input_->Keep(typed);
  AppendCursorQuery(&out_);
  AppendOriginModeOff(&out_);
  // The cursor's look and the margins are unknown after the child; the
  // next update sets them where they matter.
  Write(Look::kAsItIs, false);
  CursorReportFilter filter;
  std::string after;
  const long deadline = MillisecondsNow() + kCursorReportWaitMs;
  while (!filter.Answered()) {
    const long left = deadline - MillisecondsNow();
    if (left <= 0) break;
    std::string arrived;
    const TerminalInput::Status status =
        input_->ReadMore(static_cast<int>(left), &arrived);
    if (status == TerminalInput::Status::kData) {
      for (size_t i = 0; i < arrived.size(); ++i) {
        if (filter.Answered()) {
          after.push_back(arrived[i]);
        } else {
          filter.Feed(static_cast<uint8_t>(arrived[i]));
        }
      }
    } else if (status != TerminalInput::Status::kInterrupted) {
      break;
    }
  }
  filter.Finish();
  // Keys typed while waiting stay type-ahead too.
  input_->Keep(filter.Typed());
  input_->Keep(after);
  if (!filter.Answered()) {
    // The position stays the console's, and the terminal's cursor unknown.
    terminal_answers_ = false;
    return assumed;
  }
  const CursorPosition at{Clamp(filter.Row(), kRows),
                          Clamp(filter.Column(), kColumns)};
  kept_row_ = at.row;
  kept_column_ = at.column;
  return at;
}

void TerminalScreen::Flush() {
  // Nothing new to draw: the keyboard's flush right before it waits (a
  // repaint it brings about is new only to the terminal). A keyboard that
  // is not the terminal's makes none.
  const bool before_wait = out_.empty() || input_ == nullptr;
  CatchUp();
  // A child gets the terminal as it is meant to look.
  const bool for_child =
      wanted_visible_ && wanted_shape_ == CursorShape::kNormal;
  if (hold_next_flush_ && !for_child) {
    hold_next_flush_ = false;
    return;
  }
  hold_next_flush_ = false;
  Write(Look::kSet, before_wait);
}

void TerminalScreen::Finish() {
  hold_next_flush_ = false;
  CatchUp();
  if (margins_ == Margins::kRegion) ResetRegionKeepingCursor();
  Write(Look::kSet, input_ == nullptr);
}

void TerminalScreen::Write(Look look, bool before_wait) {
  const bool query = look == Look::kAsItIs;
  // No scroll region stays behind for a child, neither the screen's nor one
  // an earlier child left. While the program waits the screen's may: a
  // resize or a stop, which could drop it, leads to a repaint.
  if (!query && margins_ != Margins::kWhole && wanted_visible_ &&
      wanted_shape_ == CursorShape::kNormal) {
    ResetRegionKeepingCursor();
  }
  if (!query) ApplyCursorLook(before_wait);
  if (out_.empty()) return;
  // Nothing can be done about a terminal that is gone; the keyboard sees
  // the hangup.
  WriteAll(fd_, out_.data(), out_.size());
  out_.clear();
}

void TerminalScreen::CatchUp() {
  if (TakeTerminalContinued()) repaint_due_ = true;
  if (TakeTerminalResized()) repaint_due_ = true;
  if (!repaint_due_ || columns_ == 0) return;
  WaitWhileTooSmall();
  Repaint();
}

void TerminalScreen::WaitWhileTooSmall() {
  unsigned columns = 0;
  unsigned rows = 0;
  unsigned shown_columns = 0;
  unsigned shown_rows = 0;
  while (!LargeEnough(fd_, &columns, &rows)) {
    if (columns != shown_columns || rows != shown_rows) {
      // The whole terminal is blank but for one line at its top.
      char line[96];
      const int length = snprintf(
          line, sizeof line,
          "\x1b[0m\x1b[?25l\x1b[H\x1b[2Jmorvelin: the terminal is %ux%u; "
          "waiting for %ux%u",
          columns, rows, kColumns, kRows);
      if (length > 0) {
        WriteAll(fd_, line,
                 static_cast<size_t>(length) < sizeof line
                     ? static_cast<size_t>(length)
                     : sizeof line - 1);
      }
      shown_columns = columns;
      shown_rows = rows;
    }
    // Keys typed meanwhile stay unread; only a signal or the next look at
    // the size ends the wait.
    timespec pause = {kSizeCheckMs / 1000, (kSizeCheckMs % 1000) * 1000000L};
    pselect(0, nullptr, nullptr, nullptr, &pause, WaitingSignalMask());
    TakeTerminalResized();
  }
}

void TerminalScreen::Repaint() {
  repaint_due_ = false;
  // What was composed is in the kept cells already, except the bells.
  const size_t bells =
      static_cast<size_t>(std::count(out_.begin(), out_.end(), '\a'));
  out_.assign(bells, '\a');
  ForgetTerminal();
  UseDefaultBackground();
  AppendEraseDisplay(&out_);
  ResetMargins();
  for (unsigned row = 1; row <= kRows; ++row) RepaintRow(row);
  MoveTo(kept_row_, kept_column_);
}

void TerminalScreen::RepaintRow(unsigned row) {
  const Cell* cells = cells_[row - 1];
  // Blanks that end the row, or as many as this in a row, are erased and
  // stepped over rather than drawn.
  constexpr unsigned kErasedBlanks = 8;
  const auto blanks_from = [cells](unsigned at, unsigned end) {
    unsigned past = at;
    while (past < end && cells[past - 1].glyph == ' ') ++past;
    return past;
  };
  unsigned column = 1;
  while (column <= kColumns) {
    const Attribute attribute = cells[column - 1].attribute;
    unsigned end = column;
    while (end <= kColumns && cells[end - 1].attribute == attribute) ++end;
    // The default colours' cells are blank already: the whole terminal
    // was erased.
    unsigned at = attribute == kDefaultAttribute ? end : column;
    while (at < end) {
      const unsigned gap_end = blanks_from(at, end);
      if (gap_end > at &&
          (gap_end - at >= kErasedBlanks || gap_end > kColumns)) {
        MoveTo(row, at);
        UseColours(attribute);
        EraseCharacters(gap_end - at);
        at = gap_end;
        continue;
      }
      unsigned stop = gap_end;
      while (stop < end) {
        const unsigned past = blanks_from(stop, end);
        if (past == stop) {
          ++stop;
        } else if (past - stop >= kErasedBlanks || past > kColumns) {
          break;
        } else {
          stop = past;
        }
      }
      uint8_t glyphs[kColumns];
      for (unsigned i = at; i < stop; ++i) glyphs[i - at] = cells[i - 1].glyph;
      MoveTo(row, at);
      UseColours(attribute);
      AppendGlyphs(glyphs, stop - at);
      at = stop;
    }
    column = end;
  }
}

void TerminalScreen::MoveTo(unsigned row, unsigned column) {
  if (cursor_known_ && cursor_row_ == row && cursor_column_ == column) return;
  // Margins a child may have left are reset at the first move after it:
  // from then on line feeds and moves up and down are exact, and the next
  // child finds none. The cursor is placed then anyway, so the reset costs
  // three bytes.
  if (margins_ == Margins::kUnknown) {
    SetMarginsAndMoveTo(Margins::kWhole, 0, 0, row, column);
    return;
  }
  out_.append(ShortestMove(cursor_known_, cursor_row_, cursor_column_, margins_,
                           row, column));
  cursor_known_ = true;
  cursor_row_ = row;
  cursor_column_ = column;
}

std::string TerminalScreen::ShortestMove(bool known, unsigned from_row,
                                         unsigned from_column, Margins margins,
                                         unsigned row, unsigned column) const {
  std::string best;
  AppendCursorPosition(&best, row, column);
  if (!known) return best;
  if (from_row == row && from_column == column) return "";
  const auto consider = [&best](const std::string& bytes) {
    if (bytes.size() < best.size()) best = bytes;
  };
  // Within the target row, from column `at`.
  const auto along = [this, column](unsigned at, std::string bytes) {
    if (at == column) return bytes;
    if (column == 1 && line_moves_exact_) return bytes + "\r";
    std::string forward = bytes;
    std::string back = bytes;
    if (column > at) {
      AppendCursorForward(&forward, column - at);
      return forward;
    }
    AppendCursorBackward(&back, at - column);
    if (line_moves_exact_) {
      forward += "\r";
      AppendCursorForward(&forward, column - 1);
      if (forward.size() < back.size()) return forward;
    }
    return back;
  };
  if (row == from_row) {
    consider(along(from_column, ""));
    return best;
  }
  // Relative moves up and down stop at a margin they meet, and a line feed
  // on the bottom margin scrolls; the terminal's own margins are at row 25
  // or below. Unknown margins allow neither.
  const bool whole = margins == Margins::kWhole;
  const bool region = margins == Margins::kRegion;
  if (row > from_row) {
    const unsigned rows = row - from_row;
    const bool meets_bottom =
        region && from_row <= region_bottom_ && row > region_bottom_;
    if ((whole || region) && !meets_bottom) {
      std::string down;
      AppendCursorDown(&down, rows);
      consider(along(from_column, down));
      // Nor does a line feed meet the bottom margin. From column 1 it ends
      // in column 1 whatever the terminal's output processing adds to it (a
      // CR, with ONLCR).
      if (from_column == 1 || line_moves_exact_) {
        std::string feeds = from_column == 1 ? "" : "\r";
        feeds.append(rows, '\n');
        consider(along(1, feeds));
      }
    }
  } else {
    const bool meets_top =
        region && from_row >= region_top_ && row < region_top_;
    if ((whole || region) && !meets_top) {
      std::string up;
      AppendCursorUp(&up, from_row - row);
      consider(along(from_column, up));
    }
  }
  return best;
}

void TerminalScreen::SetMarginsAndMoveTo(Margins margins, unsigned top,
                                         unsigned bottom, unsigned row,
                                         unsigned column) {
  std::string set;
  if (margins == Margins::kRegion) {
    AppendScrollRegion(&set, top, bottom);
  } else {
    AppendResetScrollRegion(&set);
  }
  // Setting margins homes the cursor: to row 1, column 1 when they are the
  // whole terminal's, to the top margin in origin mode otherwise. DECSC and
  // DECRC around them keep a known cursor where it was instead (and the
  // rendition, which is the one saved), where that makes the move shorter.
  const bool whole = margins == Margins::kWhole;
  margins_ = margins;
  region_top_ = top;
  region_bottom_ = bottom;
  std::string homed = set;
  homed += whole ? ShortestMove(true, 1, 1, margins, row, column)
                 : ShortestMove(false, 0, 0, margins, row, column);
  if (cursor_known_) {
    std::string kept;
    AppendSaveCursor(&kept);
    kept += set;
    AppendRestoreCursor(&kept);
    kept +=
        ShortestMove(true, cursor_row_, cursor_column_, margins, row, column);
    if (kept.size() < homed.size()) homed = kept;
  }
  out_ += homed;
  cursor_known_ = true;
  cursor_row_ = row;
  cursor_column_ = column;
}

void TerminalScreen::UseColours(Attribute attribute) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  unsigned parameters[11];
  unsigned count = 0;
  // After a child the rendition may hold anything (bold, reverse, ...).
  if (!rendition_known_) parameters[count++] = kSgrReset;
  if (!rendition_known_ || foreground_ != foreground) {
    if (look_.true_colour) {
      count = AppendTrueColour(parameters, count, false,
                               static_cast<uint8_t>(foreground));
    } else {
      parameters[count++] = SgrForeground(static_cast<uint8_t>(foreground));
    }
  }
  if (!rendition_known_ || background_ != background) {
    if (look_.true_colour) {
      count = AppendTrueColour(parameters, count, true,
                               static_cast<uint8_t>(background));
    } else {
      parameters[count++] = SgrBackground(static_cast<uint8_t>(background));
    }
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
  for (Cell& cell : cells_[row - 1]) cell = Cell{' ', attribute};
  kept_row_ = row;
  kept_column_ = 1;
  MoveTo(row, 1);
  UseColours(attribute);
  EraseCharacters(kColumns);
}

void TerminalScreen::EraseCharacters(unsigned count) {
  if (look_.background_erase) {
    AppendEraseCharacters(&out_, count);
    return;
  }
  // Erased cells would take the default colours: blanks are written, and
  // the cursor they move is placed again before the next use.
  out_.append(count, ' ');
  cursor_known_ = false;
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
  if (cursor_known_) {
    SetMarginsAndMoveTo(Margins::kWhole, 0, 0, cursor_row_, cursor_column_);
    return;
  }
  // An unknown cursor stays where it is with DECSC and DECRC.
  AppendSaveCursor(&out_);
  AppendResetScrollRegion(&out_);
  AppendRestoreCursor(&out_);
  margins_ = Margins::kWhole;
}

void TerminalScreen::ApplyCursorLook(bool before_wait) {
  if (!wanted_visible_) {
    // Until the program waits, the cursor may stay as the terminal has it.
    if (!before_wait) return;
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
  winsize size = {};
  const bool size_known = ioctl(fd_, TIOCGWINSZ, &size) == 0;
  exactly_80_columns_ = size_known && size.ws_col == kColumns;
  known_columns_ = size_known ? size.ws_col : 0;
  known_rows_ = size_known ? size.ws_row : 0;
}

}  // namespace morvelin
