#include "platform/common/transcript_screen.h"

#include "platform/common/cp437.h"
#include "platform/common/write_all.h"

namespace morvelin {

bool TranscriptScreen::HasSize(uint8_t columns, uint8_t rows) {
  return columns_ == columns && rows_ == rows;
}

void TranscriptScreen::SwitchMode(uint8_t columns, uint8_t rows) {
  columns_ = columns;
  rows_ = rows;
}

void TranscriptScreen::PutGlyphs(uint8_t row, uint8_t column,
                                 const uint8_t* glyphs, uint8_t count,
                                 Attribute) {
  GoToRow(row);
  const size_t first = column > 0 ? column - 1u : 0u;
  if (cells_.size() < first) cells_.resize(first, ' ');
  for (uint8_t i = 0; i < count; ++i) {
    const size_t at = first + i;
    if (at < emitted_) continue;
    const char cell = static_cast<char>(glyphs[i]);
    if (at < cells_.size()) {
      cells_[at] = cell;
    } else {
      cells_.push_back(cell);
    }
  }
}

void TranscriptScreen::ScrollUp(uint8_t top, uint8_t bottom, Attribute) {
  if (line_row_ >= top && line_row_ <= bottom) --line_row_;
}

void TranscriptScreen::PlaceCursor(CursorPosition position) {
  GoToRow(position.row);
}

CursorPosition TranscriptScreen::ReadCursor(CursorPosition assumed) {
  return assumed;
}

void TranscriptScreen::Flush() {
  EmitCells();
  if (out_.empty()) return;
  // A reader that went away ends the program through SIGPIPE; any other
  // failure is told after the run, where stderr still goes.
  if (write_error_ == 0) write_error_ = WriteAll(fd_, out_.data(), out_.size());
  out_.clear();
}

void TranscriptScreen::Finish() {
  if (!cells_.empty()) EndLine();
  Flush();
}

void TranscriptScreen::TypedLineShownElsewhere(uint16_t glyphs,
                                               bool ended_by_enter) {
  EmitCells();
  typed_glyphs_left_out_ = glyphs;
  typed_line_end_left_out_ = ended_by_enter;
}

void TranscriptScreen::GoToRow(int row) {
  if (row > line_row_) {
    EndLine();
    out_.append(static_cast<size_t>(row - line_row_ - 1), '\n');
  } else if (row < line_row_ && !cells_.empty()) {
    EndLine();
  }
  line_row_ = row;
}

void TranscriptScreen::EndLine() {
  EmitCells();
  // A typed line that wraps is one line on the terminal that showed it, and
  // that terminal has ended it already.
  const bool typed_line_wraps = typed_glyphs_left_out_ > 0;
  if (!typed_line_wraps && !typed_line_end_left_out_) out_.push_back('\n');
  if (!typed_line_wraps) typed_line_end_left_out_ = false;
  cells_.clear();
  emitted_ = 0;
}

void TranscriptScreen::EmitCells() {
  char utf8[3];
  for (; emitted_ < cells_.size(); ++emitted_) {
    if (typed_glyphs_left_out_ > 0) {
      --typed_glyphs_left_out_;
      continue;
    }
    out_.append(utf8,
                AppendGlyphUtf8(static_cast<uint8_t>(cells_[emitted_]), utf8));
  }
}

}  // namespace morvelin
