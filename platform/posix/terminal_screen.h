#ifndef MORVELIN_PLATFORM_POSIX_TERMINAL_SCREEN_H_
#define MORVELIN_PLATFORM_POSIX_TERMINAL_SCREEN_H_

#include <cstdint>
#include <string>

#include "console/screen.h"
#include "platform/common/charset.h"
#include "platform/posix/cursor_motion.h"
#include "platform/posix/keyboard.h"
#include "platform/posix/terminal_size.h"

namespace morvelin {

// How the terminal shows glyphs and colours.
struct TerminalLook {
  CharacterSet characters = CharacterSet::kUtf8;
  // The PC's own 16 colours in 24-bit SGR, rather than the terminal's
  // palette of 16.
  bool true_colour = false;
  // Erasing and scrolling fill cells in the current background colour, as
  // nearly every terminal does.
  bool background_erase = true;
};

// False for a TERM whose terminals erase in the default colours (GNU
// screen's "screen" and "screen-*" without back-colour erase).
bool ErasesInColour(const char* term);

// True for a COLORTERM value that promises 24-bit colour ("truecolor",
// "24bit"); null is no promise.
bool PromisesTrueColour(const char* colorterm);

// The 80 x 25 screen as the top-left corner of a VT-style terminal. Each
// call becomes the few control sequences that do it (a scroll of the window
// is a real scroll of the terminal), collected in a buffer that goes out in
// one write per Flush(). Cells outside columns 1-80 and rows 1-25 never
// change colour: rows are blanked with ECH inside the 80 columns, and a
// scroll runs in the default background unless the terminal is exactly 80
// columns wide. Glyphs go out in the terminal's character set (charset.h),
// never as control characters. The terminal's own wrap never acts: nothing
// is written past column 80, and after column 80 is filled the cursor is
// placed anew.
//
// The screen remembers what the terminal shows (cursor position, colours,
// cursor shape and visibility, the scrolling margins) and sends only
// changes, each move in its shortest exact form; scrolls share one scroll
// region, which stays while the program waits and is gone before a child
// runs. Whatever a child program may have changed is taken as unknown
// after it and set again where it first matters: the margins at the first
// move (before any line feed or relative move up or down could meet one a
// child left) or as the window's region at the first scroll, and before
// the next child in any case; the colours, from a reset, before the first
// cell drawn; the cursor's look at the end of the write. The modes a child
// may leave that drawing and keys rely on (the alternate screen, insert and
// origin mode, the character set, cursor keys, mouse reports, bracketed
// paste) are set at once after it, with the cursor query (vt.h). The cursor's
// shape and visibility are set at the end of each write, as the console last
// asked for them: the terminal shows the screen between writes, and every
// update is one write, so a cursor hidden while an update draws and shown again
// after it needs no bytes at all. A hidden cursor matters only while the
// program waits for a key: with the keyboard on the terminal (a TerminalInput
// given), the cursor is hidden only by the flush the keyboard makes right
// before it waits, the one with nothing new to draw; until then it may stay
// shown, and a child or the line editor that shows it again costs nothing. Keys
// that came in one read make one update (HoldNextFlush).
//
// The screen also keeps what the program has drawn, the 80 x 25 cells with
// their colours, and the cursor, so that it can paint it all again: after
// the program was stopped and continued, after the terminal was resized,
// and when the user asks (Ctrl-L). While the terminal is smaller than
// 80 x 25 nothing is drawn: the terminal shows one line saying so, and the
// program waits for the size to come back before it goes on.
class TerminalScreen final : public Screen {
 public:
  // How long ReadCursor waits for the terminal's answer. A terminal that
  // lets it pass unanswered is not asked again.
  static constexpr int kCursorReportWaitMs = 200;
  static constexpr uint8_t kColumns = 80;
  static constexpr uint8_t kRows = 25;

  // `input` is where the terminal answers a cursor query; without it
  // ReadCursor takes the position the console assumes.
  TerminalScreen(int fd, TerminalInput* input, TerminalLook look = {});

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

  // Whatever the terminal shows is taken as unknown from here on, so the
  // next update sets it all again. ReadCursor does this first: the console
  // asks for the cursor after every child, which may have changed anything.
  void ForgetTerminal();
  // Paints the kept screen again at the next flush.
  void RequestRepaint() { repaint_due_ = true; }
  // What happened to the terminal since the last look (signals.h): after a
  // stop and continue, or a resize, the kept screen is painted again; while
  // the terminal is too small, this waits until it is not. Every flush
  // begins with it; the keyboard calls it before it waits.
  void CatchUp();
  // The next Flush keeps its bytes for the one after it: the keyboard
  // holds more keys that came in the same read, and their echo goes out
  // with this one in one write. A child's terminal never waits for it.
  void HoldNextFlush() { hold_next_flush_ = true; }
  // All that is composed goes out, held or not: the program's end.
  void Finish();
  // The cursor is shown as the line editor shows it (underline or block):
  // a line is being edited.
  bool EditingLine() const {
    return wanted_visible_ && wanted_shape_ != CursorShape::kNormal;
  }

  // The bytes not yet flushed, for tests.
  const std::string& Pending() const { return out_; }

 private:
  // A colour the terminal shows that is its own default, not a PC colour.
  static constexpr int kDefaultColour = -1;

  // A cell of the kept screen. The terminal's own default colours, which
  // the screen has after a mode switch, are kDefaultAttribute.
  struct Cell {
    uint8_t glyph;
    Attribute attribute;
  };
  static constexpr Attribute kDefaultAttribute = 0xFF;

  // The composed bytes in one write, with the cursor's look set at its end
  // (a hidden cursor only `before_wait`) or, for a cursor query, as it is.
  enum class Look : uint8_t { kSet, kAsItIs };
  void Write(Look look, bool before_wait);
  void Repaint();
  void RepaintRow(unsigned row);
  void AppendGlyphs(const uint8_t* glyphs, unsigned count);
  void MoveTo(unsigned row, unsigned column);
  void SetMarginsAndMoveTo(Margins margins, unsigned top, unsigned bottom,
                           unsigned row, unsigned column);
  void UseColours(Attribute attribute);
  void UseDefaultBackground();
  void BlankRow(unsigned row, Attribute attribute);
  // `count` blanks in the current colours from the cursor on.
  void EraseCharacters(unsigned count);
  void ResetMargins();
  void ResetRegionKeepingCursor();
  void ApplyCursorLook(bool before_wait);

  int fd_;
  TerminalInput* input_;
  TerminalLook look_;
  GlyphEncoder encoder_;
  std::string out_;
  uint8_t columns_ = 0;  // 0 until the first mode switch
  uint8_t rows_ = 0;

  // What the program has drawn, and where its cursor stands.
  Cell cells_[kRows][kColumns] = {};
  unsigned kept_row_ = 1;
  unsigned kept_column_ = 1;
  bool repaint_due_ = false;
  bool hold_next_flush_ = false;
  // False once a cursor query went unanswered.
  bool terminal_answers_ = true;

  // What the terminal is known to show.
  bool cursor_known_ = false;
  unsigned cursor_row_ = 0;
  unsigned cursor_column_ = 0;
  // Known only as the program set it: colours, and no other rendition.
  bool rendition_known_ = false;
  int foreground_ = kDefaultColour;
  int background_ = kDefaultColour;
  // The margins (a region the screen set stays while the program waits,
  // and is reset before a child runs and at the end), and whether CR is
  // exact.
  MoveRules moves_;
  // The terminal is exactly as wide as the screen.
  bool exactly_80_columns_ = false;
  // The terminal's size at the last look (0 where it does not tell): a
  // resize while a child runs signals the child's process group, not the
  // program, so after a child the size itself is compared.
  TerminalSize known_size_;
  bool shape_known_ = false;
  CursorShape shape_ = CursorShape::kUnderline;
  bool visibility_known_ = false;
  bool visible_ = false;

  // What the console asked for, shown at the next flush.
  bool wanted_visible_ = false;
  CursorShape wanted_shape_ = CursorShape::kUnderline;
};

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_POSIX_TERMINAL_SCREEN_H_
