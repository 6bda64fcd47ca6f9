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
// call becomes the few control sequences that do it (a scroll is a real
// scroll), collected and sent in one write per Flush(). Nothing is drawn
// outside the 80 x 25 cells or past column 80, and glyphs go out in the
// terminal's character set, never as control characters.
//
// The screen remembers what the terminal shows and sends only changes,
// each move in its shortest exact form (cursor_motion.h). What a child may
// have changed is unknown after it and set again where it first matters;
// the modes keys and drawing rely on are set at once, with the cursor query.
// The cursor's look is set at the end of each write, so a cursor hidden
// while an update draws costs nothing; with the keyboard on the terminal it
// is hidden only by the flush right before a wait for a key.
//
// It also keeps the cells drawn and the cursor, to paint them again after
// a stop and continue, a resize, or Ctrl-L. While the terminal is smaller
// than 80 x 25 nothing is drawn (terminal_size.h).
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
