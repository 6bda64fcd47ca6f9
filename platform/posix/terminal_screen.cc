#include "platform/posix/terminal_screen.h"

#include <string.h>
#include <termios.h>

#include <algorithm>

#include "platform/common/write_all.h"
#include "platform/posix/cursor_query.h"
#include "platform/posix/signals.h"
#include "platform/posix/terminal_size.h"
#include "platform/posix/vt.h"

namespace morvelin {
namespace {

constexpr unsigned kColumns = TerminalScreen::kColumns;
constexpr unsigned kRows = TerminalScreen::kRows;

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
    if (moves_.margins != Margins::kRegion || moves_.region_top != top ||
        moves_.region_bottom != bottom) {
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
  TerminalSize size;
  if (ReadTerminalSize(fd_, &size) &&
      (size.columns != known_size_.columns || size.rows != known_size_.rows)) {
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
  // Whatever was typed while the child ran is type-ahead.
  KeepTypeAhead(*input_);
  AppendCursorQuery(&out_);
  AppendOriginModeOff(&out_);
  // The cursor's look and the margins are unknown after the child; the
  // next update sets them where they matter.
  Write(Look::kAsItIs, false);
  unsigned row = 0;
  unsigned column = 0;
  if (!AwaitCursorReport(*input_, kCursorReportWaitMs, &row, &column)) {
    // The position stays the console's, and the terminal's cursor unknown.
    terminal_answers_ = false;
    return assumed;
  }
  const CursorPosition at{Clamp(row, kRows), Clamp(column, kColumns)};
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
  if (moves_.margins == Margins::kRegion) ResetRegionKeepingCursor();
  Write(Look::kSet, input_ == nullptr);
}

void TerminalScreen::Write(Look look, bool before_wait) {
  const bool query = look == Look::kAsItIs;
  // No scroll region stays behind for a child, neither the screen's nor one
  // an earlier child left. While the program waits the screen's may: a
  // resize or a stop, which could drop it, leads to a repaint.
  if (!query && moves_.margins != Margins::kWhole && wanted_visible_ &&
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
  WaitWhileTooSmall(fd_);
  Repaint();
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
  if (moves_.margins == Margins::kUnknown) {
    SetMarginsAndMoveTo(Margins::kWhole, 0, 0, row, column);
    return;
  }
  out_.append(ShortestMove(moves_, cursor_known_, cursor_row_, cursor_column_,
                           row, column));
  cursor_known_ = true;
  cursor_row_ = row;
  cursor_column_ = column;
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
  moves_.margins = margins;
  moves_.region_top = top;
  moves_.region_bottom = bottom;
  std::string homed = set;
  homed += whole ? ShortestMove(moves_, true, 1, 1, row, column)
                 : ShortestMove(moves_, false, 0, 0, row, column);
  if (cursor_known_) {
    std::string kept;
    AppendSaveCursor(&kept);
    kept += set;
    AppendRestoreCursor(&kept);
    kept +=
        ShortestMove(moves_, true, cursor_row_, cursor_column_, row, column);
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
  moves_.margins = Margins::kWhole;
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
  moves_.margins = Margins::kWhole;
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
  moves_.margins = Margins::kUnknown;
  shape_known_ = false;
  visibility_known_ = false;
  moves_.line_moves_exact = CarriageReturnIsExact(fd_);
  known_size_ = TerminalSize();
  ReadTerminalSize(fd_, &known_size_);
  exactly_80_columns_ = known_size_.columns == kColumns;
}

}  // namespace morvelin
