#ifndef MORVELIN_TESTS_FUZZ_CHECKED_SCREENS_H_
#define MORVELIN_TESTS_FUZZ_CHECKED_SCREENS_H_

#include <cstdint>
#include <string>

#include "console/screen.h"
#include "platform/common/transcript_screen.h"
#include "platform/posix/keyboard.h"
#include "platform/posix/terminal_screen.h"
#include "tests/fuzz/vt_emulator.h"
#include "tests/unit/fakes.h"

namespace morvelin::fuzzing {

// What a child program did on the terminal while it ran, and how the
// terminal then answers the cursor query.
struct ChildRun {
  bool ran = false;
  std::string typed_before;  // keys typed before the query goes out
  std::string typed_after;   // keys typed after the answer
};

// The screen a Console draws on under the fuzzer: every call goes to three
// screens, the core's model of the PC screen (FakeScreen), the real
// TerminalScreen, whose bytes run through a VT emulator, and the
// TranscriptScreen. Every flush compares them: the emulated terminal shows
// what the model shows, cell by cell (glyph and colours, cells never drawn
// in the terminal's own colours), the cursor where, as and when the model
// has it (one the model hid may stay shown until the flush before a wait
// for a key, the one with nothing new to draw), nothing outside the 80 x 25
// corner changed, one bell per beep; the terminal got only what it is meant
// to get (VtEmulator's strict checks); the transcript is well-formed UTF-8
// with no control byte but LF and no line over 80 characters. A broken
// invariant aborts.
class CheckedScreens final : public Screen {
 public:
  // `vt` is the terminal, 80 x 25 or larger, reading the character set of
  // `look`.
  CheckedScreens(FakeScreen& model, VtEmulator& vt, TerminalLook look);
  ~CheckedScreens();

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
  // Only after a child ran: the terminal answers the query it is sent, the
  // keys typed meanwhile (child()) arrive around the answer and must stay
  // type-ahead, in order.
  CursorPosition ReadCursor(CursorPosition assumed) override;
  void Flush() override;

  // As the keyboard asks when more keys came in the same read: the next
  // flush writes nothing, unless it is for a child.
  void HoldNextFlush();
  // As after a stop, a resize or Ctrl-L: the terminal screen paints all it
  // keeps again at the next flush, which must show the model still.
  void RequestRepaint();

  // The program's end: the transcript's last line is ended.
  void Finish();

  // A glyph a child printed inside 80 x 25, which the model must show too.
  void ChildPrinted(int row, int column, uint8_t glyph, Attribute attribute);
  ChildRun& child() { return child_; }
  VtEmulator& vt() { return vt_; }

 private:
  // Runs what the terminal screen wrote through the emulator; answers a
  // cursor query there as the terminal would, once it has gone out.
  void PumpTerminal();
  // Called whenever the program is about to wait for input.
  static void BeforeInputWait();
  void WriteInput(const std::string& bytes);
  void CompareAfterWrite(bool answered_query, bool before_wait);
  // The rows either side changed since the last comparison; every row with
  // `everything`.
  void CompareCells(const std::string& written, bool everything);
  void MarkChanged(int row) { changed_[row - 1] = true; }
  // Why the terminal's cell differs from what it must show; null if not.
  const char* WrongCell(int row, int column) const;
  void CompareCursor(const std::string& written, bool before_wait);
  void CheckTranscript();

  FakeScreen& model_;
  VtEmulator& vt_;
  TerminalLook look_;
  TerminalInput input_;
  TerminalScreen terminal_;
  TranscriptScreen transcript_;
  // Cells the program has not drawn since the mode switch: the terminal
  // shows them in its own colours.
  bool power_on_[25][80];
  // Cells a child printed that the program has not drawn over since, and
  // what the program had drawn there.
  bool child_drawn_[25][80] = {};
  struct Underneath {
    Cell cell;
    bool power_on;
  };
  Underneath under_child_[25][80] = {};
  // Rows the model changed since the last comparison.
  bool changed_[25] = {};
  // The last call that moves the terminal's cursor placed it.
  bool placed_ = false;
  ChildRun child_;
  bool hold_next_flush_ = false;
  bool awaiting_answer_ = false;
  int answered_row_ = 0;
  int answered_column_ = 0;
  // The terminal's bytes since the last comparison, for the report.
  std::string written_;
  std::string transcript_text_;
  int line_length_ = 0;
  static CheckedScreens* active_;
};

// Empties the screens' outputs and the terminal's input before a run.
void ResetChannels();

// PC colour numbers in the ANSI order the terminal counts in.
int AnsiForeground(Attribute attribute);
int AnsiBackground(Attribute attribute);

// Bytes with ESC and the other control bytes spelt out.
std::string Escaped(const std::string& bytes);
std::string Position(int row, int column);

}  // namespace morvelin::fuzzing

#endif  // MORVELIN_TESTS_FUZZ_CHECKED_SCREENS_H_
