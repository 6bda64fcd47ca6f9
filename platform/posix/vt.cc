#include "platform/posix/vt.h"

namespace morvelin {
namespace {

constexpr char kCsi[] = "\x1b[";

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to
// the ANSI order of SGR colours.
constexpr uint8_t kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendNumber(std::string* out, unsigned value) {
  // Ten digits are enough for 4294967295, the largest 32-bit value. They are produced lowest first
  // and then appended in reverse.
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) out->push_back(digits[--count]);
}

// CSI, the count unless it is the default 1, and the final byte.
void AppendCountSequence(std::string* out, unsigned count, char final_byte) {
  out->append(kCsi);
  if (count != 1) AppendNumber(out, count);
  out->push_back(final_byte);
}

}  // namespace

// Both numbers count from 1, and a 1 is left out as the default: row 1, column 1 gives CSI H, row
// 5, column 1 gives CSI 5H, and row 1, column 7 gives CSI ;7H.
void AppendCursorPosition(std::string* out, unsigned row, unsigned column) {
  out->append(kCsi);
  if (row != 1) AppendNumber(out, row);
  if (column != 1) {
    out->push_back(';');
    AppendNumber(out, column);
  }
  out->push_back('H');
}

void AppendCursorForward(std::string* out, unsigned count) {
  AppendCountSequence(out, count, 'C');
}

void AppendCursorBackward(std::string* out, unsigned count) {
  AppendCountSequence(out, count, 'D');
}

void AppendCursorDown(std::string* out, unsigned count) {
  AppendCountSequence(out, count, 'B');
}

void AppendCursorUp(std::string* out, unsigned count) {
  AppendCountSequence(out, count, 'A');
}

unsigned SgrForeground(uint8_t pc_colour) {
  // Colour 12 is bright with low bits 4, which map to 1, so the result is 91.
  return (pc_colour < 8 ? 30u : 90u) + kAnsiOfPc[pc_colour & 7];
}

unsigned SgrBackground(uint8_t pc_colour) {
  return 40u + kAnsiOfPc[pc_colour & 7];
}

void AppendSgr(std::string* out, const unsigned* parameters, unsigned count) {
  out->append(kCsi);
  for (unsigned i = 0; i < count; ++i) {
    if (i > 0) out->push_back(';');
    // An empty parameter is 0: a reset before colours needs no digit.
    if (i == 0 && parameters[i] == 0 && count > 1) continue;
    AppendNumber(out, parameters[i]);
  }
  out->push_back('m');
}

// Adds five entries from parameters[count] on and returns the new count; the caller's array must
// have room for them.
unsigned AppendTrueColour(unsigned* parameters, unsigned count, bool background,
                          uint8_t pc_colour) {
  // Each channel of the PC's colours is 0x00, 0x55, 0xAA or 0xFF: the low
  // three bits give 0xAA per channel, the bright bit 0x55 more, and brown
  // (6) has its green halved.
  const unsigned bright = (pc_colour & 8) != 0 ? 0x55 : 0;
  const unsigned red = ((pc_colour & 4) != 0 ? 0xAA : 0) + bright;
  unsigned green = ((pc_colour & 2) != 0 ? 0xAA : 0) + bright;
  const unsigned blue = ((pc_colour & 1) != 0 ? 0xAA : 0) + bright;
  // Tests the whole colour number, so 14 keeps its full green and comes out as FF, FF, 55.
  if (pc_colour == 6) green = 0x55;
  parameters[count++] = background ? 48 : 38;
  parameters[count++] = 2;
  parameters[count++] = red;
  parameters[count++] = green;
  parameters[count++] = blue;
  return count;
}

void AppendDefaultColours(std::string* out) { out->append("\x1b[0m"); }

// Setting the margins also homes the cursor, so its old position no longer holds afterwards.
void AppendScrollRegion(std::string* out, unsigned top, unsigned bottom) {
  out->append(kCsi);
  AppendNumber(out, top);
  out->push_back(';');
  AppendNumber(out, bottom);
  out->push_back('r');
}

void AppendResetScrollRegion(std::string* out) { out->append("\x1b[r"); }

// Erasing leaves the cursor where it is, unlike writing spaces.
void AppendEraseCharacters(std::string* out, unsigned count) {
  out->append(kCsi);
  AppendNumber(out, count);
  out->push_back('X');
}

void AppendEraseDisplay(std::string* out) { out->append("\x1b[2J"); }

void AppendShowCursor(std::string* out) { out->append("\x1b[?25h"); }

void AppendHideCursor(std::string* out) { out->append("\x1b[?25l"); }

void AppendCursorShape(std::string* out, CursorShape shape) {
  switch (shape) {
    case CursorShape::kUnderline:
      out->append("\x1b[3 q");
      return;
    case CursorShape::kBlock:
      out->append("\x1b[1 q");
      return;
    case CursorShape::kNormal:
      AppendNormalCursorShape(out);
      return;
  }
}

void AppendNormalCursorShape(std::string* out) { out->append("\x1b[ q"); }

void AppendCursorQuery(std::string* out) { out->append("\x1b[6n"); }

void AppendSaveCursor(std::string* out) {
  // The literal is split because a hex escape takes every hex digit that follows: in one piece,
  // the 7 would become part of the escape.
  out->append(
      "\x1b"
      "7");
}

void AppendRestoreCursor(std::string* out) {
  out->append(
      "\x1b"
      "8");
}

void AppendBell(std::string* out) { out->push_back('\a'); }

void AppendAutowrapOn(std::string* out) { out->append("\x1b[?7h"); }

void AppendModesReset(std::string* out) {
  // One DEC private reset for the main screen, cursor keys (DECCKM), the
  // three mouse tracking modes and bracketed paste; IRM; then G0 ASCII and
  // SI. Each terminal acts on the parameters it knows and ignores the rest.
  out->append("\x1b[?1047;1;1000;1002;1003;2004l\x1b[4l\x1b(B\x0f");
}

void AppendOriginModeOff(std::string* out) { out->append("\x1b[?6l"); }

void AppendTerminalRestore(std::string* out) {
  // DECSTBM homes the cursor, so the position is saved around it; DECRC
  // also brings back the saved colours, so SGR 0 comes after it.
  AppendSaveCursor(out);
  AppendResetScrollRegion(out);
  AppendRestoreCursor(out);
  AppendDefaultColours(out);
  AppendAutowrapOn(out);
  AppendNormalCursorShape(out);
  AppendShowCursor(out);
  // After DECRC, which brings back the character sets it saved.
  AppendModesReset(out);
}

// Returns true only for the byte that completes ESC [ row ; column R; ESC [ 5 ; 12 R leaves 5 in
// row_ and 12 in column_. After that each byte gets false and is not stored, so later input stays
// with the caller.
bool CursorReportFilter::Feed(uint8_t byte) {
  if (answered_) return false;
  switch (state_) {
    case State::kTyped:
      if (byte == 0x1B) {
        held_.assign(1, static_cast<char>(byte));
        state_ = State::kEscape;
      } else {
        typed_.push_back(static_cast<char>(byte));
      }
      return false;
    case State::kEscape:
      if (byte != '[') break;
      held_.push_back(static_cast<char>(byte));
      state_ = State::kRow;
      row_ = 0;
      digits_ = 0;
      return false;
    case State::kRow:
    case State::kColumn: {
      unsigned& value = state_ == State::kRow ? row_ : column_;
      // digits_ serves both numbers in turn. The limit keeps a value at 99999 or below; a sixth
      // digit ends the attempt, and the held bytes become typing.
      if (byte >= '0' && byte <= '9' && digits_ < 5) {
        value = value * 10 + (byte - '0');
        ++digits_;
        held_.push_back(static_cast<char>(byte));
        return false;
      }
      // A number without digits is no report, so ESC [ R goes back as typing.
      if (digits_ == 0) break;
      if (state_ == State::kRow && byte == ';') {
        held_.push_back(static_cast<char>(byte));
        state_ = State::kColumn;
        column_ = 0;
        digits_ = 0;
        return false;
      }
      if (state_ == State::kColumn && byte == 'R') {
        held_.clear();
        state_ = State::kTyped;
        answered_ = true;
        return true;
      }
      break;
    }
  }
  GiveUp(byte);
  return false;
}

// The held bytes go out before the new one, which keeps typing in order. state_ must be kTyped
// before Feed() is called again, so that the call stores the byte or begins a new sequence and
// cannot come back here. With ESC ESC [ 1 ; 1 R, the first ESC becomes typing and the rest is
// still taken as the report.
void CursorReportFilter::GiveUp(uint8_t byte) {
  typed_.append(held_);
  held_.clear();
  state_ = State::kTyped;
  Feed(byte);  // it may begin the answer itself
}

// Gives back a sequence that never completed, so a lone ESC still counts as typed.
void CursorReportFilter::Finish() {
  typed_.append(held_);
  held_.clear();
  state_ = State::kTyped;
}

}  // namespace morvelin
