#ifndef MORVELIN_PLATFORM_POSIX_TERMINAL_SCREEN_H_
#define MORVELIN_PLATFORM_POSIX_TERMINAL_SCREEN_H_

#include <cstdint>
#include <string>

#include "console/screen.h"
#include "platform/posix/terminal_input.h"

namespace morvelin {

// The 80 x 25 screen as the top-left corner of a VT-style terminal. Each
// call becomes the few control sequences that do it (a scroll of the window
// is a real scroll of the terminal), collected in a buffer that goes out in
// one write per Flush(). Cells outside columns 1-80 and rows 1-25 never
// change colour: rows are blanked with ECH inside the 80 columns and
// scrolling runs in the default colours. The terminal's own autowrap is off
// while the screen is in use; glyphs go out as UTF-8, never as control
// characters.
class TerminalScreen final : public Screen {
 public:
  // How long ReadCursor waits for the terminal's answer.
  static constexpr int kCursorReportWaitMs = 200;

  // `input` is where the terminal answers a cursor query; without it
  // ReadCursor takes the position the console assumes.
  TerminalScreen(int fd, TerminalInput* input);

  bool HasSize(uint8_t columns, uint8_t rows) override;
  void SwitchMode(uint8_t columns, uint8_t rows) override;
  void PutGlyphs(uint8_t row, uint8_t column, const uint8_t* glyphs,
                 uint8_t count, Attribute attribute) override;
  void BlankRows(uint8_t top, uint8_t bottom, Attribute attribute) override;
  void ScrollUp(uint8_t top, uint8_t bottom, Attribute attribute) override;
  void PlaceCursor(CursorPosition position) override;
  void ShowCursor(CursorShape shape) override;
  void HideCursor() override;
  void Beep() override;
  CursorPosition ReadCursor(CursorPosition assumed) override;
  void Flush() override;

  // Around a child program: autowrap back on for it, and afterwards off
  // again, with the cursor position and colours taken as unknown.
  void HandOver();
  void TakeBack();

  // The bytes not yet flushed, for tests.
  const std::string& Pending() const { return out_; }

 private:
  void MoveTo(unsigned row, unsigned column);
  void UseColours(Attribute attribute);
  void BlankRow(unsigned row, Attribute attribute);
  void ForgetTerminalState();

  int fd_;
  TerminalInput* input_;
  std::string out_;
  uint8_t columns_ = 0;  // 0 until the first mode switch
  uint8_t rows_ = 0;
  // What the terminal is known to show, so repeated moves and colour
  // changes are left out.
  bool cursor_known_ = false;
  unsigned cursor_row_ = 0;
  unsigned cursor_column_ = 0;
  bool colours_known_ = false;
  Attribute colours_ = 0;
};

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_POSIX_TERMINAL_SCREEN_H_
