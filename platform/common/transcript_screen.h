#ifndef MORVELIN_PLATFORM_COMMON_TRANSCRIPT_SCREEN_H_
#define MORVELIN_PLATFORM_COMMON_TRANSCRIPT_SCREEN_H_

#include <cstdint>
#include <string>

#include "console/screen.h"

namespace morvelin {

// The screen when the output is not a terminal: a plain UTF-8 transcript
// with no control sequence at all, one line per screen row as the rows are
// completed. The transcript follows the rows the console writes: a write
// further down first ends the current line and adds an empty line for each
// row skipped (so an empty row printed by the console shows), a scroll of
// the window moves the current line up with it, and a move back up (a
// clear, a new window) starts a new line. Blanking, colours, the cursor and
// the beep leave no trace.
class TranscriptScreen final : public Screen {
 public:
  explicit TranscriptScreen(int fd) : fd_(fd) {}

  bool HasSize(uint8_t columns, uint8_t rows) override;
  void SwitchMode(uint8_t columns, uint8_t rows) override;
  void PutGlyphs(uint8_t row, uint8_t column, const uint8_t* glyphs,
                 uint8_t count, Attribute attribute) override;
  void BlankRows(uint8_t, uint8_t, Attribute) override {}
  void ScrollUp(uint8_t top, uint8_t bottom, Attribute attribute) override;
  void PlaceCursor(CursorPosition position) override;
  void ShowCursor(CursorShape) override {}
  void HideCursor() override {}
  void Beep() override {}
  CursorPosition ReadCursor(CursorPosition assumed) override;
  void Flush() override;
  // The program's end: a line still open (after "*Break*", say) is ended,
  // so the transcript ends with a line end, and everything goes out.
  void Finish();
  // For a transcript on a terminal that has shown a typed line itself (its
  // own echo, in line mode): the next `glyphs` glyphs drawn are that line and
  // are left out, and so is the line end after them when Enter ended it.
  void TypedLineShownElsewhere(uint16_t glyphs, bool ended_by_enter);
  // The errno of the first write that failed (a full disk, say), or 0. The
  // transcript ends there: nothing after a gap is written.
  int WriteError() const { return write_error_; }

 private:
  void GoToRow(int row);
  void EndLine();
  void EmitCells();

  int fd_;
  uint8_t columns_ = 0;
  uint8_t rows_ = 0;
  // The screen row the transcript's current line stands for.
  int line_row_ = 1;
  // The current line's cells (CP437) and how many of them are out already;
  // those can no longer change.
  std::string cells_;
  size_t emitted_ = 0;
  std::string out_;
  int write_error_ = 0;
  uint16_t typed_glyphs_left_out_ = 0;
  bool typed_line_end_left_out_ = false;
};

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_COMMON_TRANSCRIPT_SCREEN_H_
