#ifndef MORVELIN_PLATFORM_POSIX_VT_H_
#define MORVELIN_PLATFORM_POSIX_VT_H_

#include <cstdint>
#include <string>

#include "console/screen.h"

namespace morvelin {

// The terminal's control sequences: those the program sends, one function
// each, appended to an output buffer, and the one answer it reads back (the
// cursor report). Rows and columns count from 1.

// CUP: cursor to (row, column), a 1 left out as the sequence allows.
void AppendCursorPosition(std::string* out, unsigned row, unsigned column);
// CUF / CUB: cursor `count` columns right or left within its row.
void AppendCursorForward(std::string* out, unsigned count);
void AppendCursorBackward(std::string* out, unsigned count);
// CUD / CUU: cursor `count` rows down or up within its column; neither goes
// past a scrolling margin it meets.
void AppendCursorDown(std::string* out, unsigned count);
void AppendCursorUp(std::string* out, unsigned count);

// The SGR parameters of PC colours: foreground 30-37 / 90-97, background
// 40-47; and of the terminal's own default background.
unsigned SgrForeground(uint8_t pc_colour);
unsigned SgrBackground(uint8_t pc_colour);
constexpr unsigned kSgrReset = 0;
constexpr unsigned kSgrDefaultBackground = 49;
// SGR with these parameters, in order (a first 0 as the empty parameter
// when more follow).
void AppendSgr(std::string* out, const unsigned* parameters, unsigned count);
// The 24-bit SGR parameters of a PC colour as the PC shows it (#0000AA
// blue, #AAAAAA light grey, ...): 38;2;r;g;b or 48;2;r;g;b, appended to
// `parameters` (five each); returns the new count.
unsigned AppendTrueColour(unsigned* parameters, unsigned count, bool background,
                          uint8_t pc_colour);
// SGR 0: the terminal's default colours and no other rendition.
void AppendDefaultColours(std::string* out);
// DECSTBM: scrolling confined to rows top..bottom (moves the cursor home).
void AppendScrollRegion(std::string* out, unsigned top, unsigned bottom);
// DECSTBM without margins: the whole terminal scrolls again.
void AppendResetScrollRegion(std::string* out);
// ECH: erases `count` cells from the cursor on, in the current background,
// without moving the cursor.
void AppendEraseCharacters(std::string* out, unsigned count);
// ED 2: erases the whole terminal.
void AppendEraseDisplay(std::string* out);
// DECTCEM.
void AppendShowCursor(std::string* out);
void AppendHideCursor(std::string* out);
// DECSCUSR: a blinking underline or block, like the PC's cursor.
void AppendCursorShape(std::string* out, CursorShape shape);
// DECSCUSR 0 (its parameter left empty): the terminal user's own cursor
// shape.
void AppendNormalCursorShape(std::string* out);
// DSR 6: asks the terminal to report the cursor position.
void AppendCursorQuery(std::string* out);
// DECSC / DECRC: cursor position saved and restored.
void AppendSaveCursor(std::string* out);
void AppendRestoreCursor(std::string* out);
void AppendBell(std::string* out);

// DECAWM on: text that reaches the last column wraps onto the next row.
void AppendAutowrapOn(std::string* out);

// The modes a reader script may leave behind that the screen's drawing and
// the key decoding rely on, each set as they need it, keeping the cursor
// where it is: the main screen (its 1047 form, which moves no cursor),
// insert mode off, normal cursor keys, no mouse reports, no bracketed
// paste, G0 the ASCII set and shifted in. Origin mode is not here: turning
// it off homes the cursor (AppendOriginModeOff). Nor is autowrap: the
// screen never writes past column 80 and places the cursor anew after
// filling it, so it draws the same either way.
void AppendModesReset(std::string* out);
// DECOM off: cursor positions count from the terminal's top left again.
// Moves the cursor home.
void AppendOriginModeOff(std::string* out);

// Everything that puts a terminal back in its usual state, keeping the
// cursor where it is: no scroll region, default colours, autowrap on, cursor
// shown in its normal shape, and the modes of AppendModesReset. (Autowrap
// is turned on at the end because a reader script may have turned it off,
// and the shell expects it on. Origin mode stays as it is, the cursor's
// place being worth more: with no scroll region it changes nothing.)
void AppendTerminalRestore(std::string* out);

// The terminal's answer to a cursor query, ESC [ row ; column R, picked out
// of the bytes that arrive after the query, one byte at a time. Everything
// else is typed: passed on in order, the bytes of a sequence that looked
// like the answer and turned out not to be included. Only what comes after
// the query can be the answer; keys typed before it are taken in first.
class CursorReportFilter {
 public:
  // True when this byte completes the answer (Row(), Column()); the filter
  // takes nothing more after that.
  bool Feed(uint8_t byte);
  // No more bytes come: a partial answer held back is passed on.
  void Finish();
  bool Answered() const { return answered_; }
  unsigned Row() const { return row_; }
  unsigned Column() const { return column_; }
  // The typed bytes passed on so far.
  const std::string& Typed() const { return typed_; }

 private:
  enum class State : uint8_t { kTyped, kEscape, kRow, kColumn };
  void GiveUp(uint8_t byte);

  State state_ = State::kTyped;
  std::string held_;  // the answer so far, while it may still be one
  std::string typed_;
  unsigned row_ = 0;
  unsigned column_ = 0;
  unsigned digits_ = 0;
  bool answered_ = false;
};

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_POSIX_VT_H_
