/*
 * Emulates a terminal's screen from a stream of bytes, so that a test can see what was drawn and
 * whether the output kept to the rules. Feed passes each byte through a UTF-8 decoder and then a
 * state machine: plain text goes to Text, escape sequences are collected and carried out by Escape
 * or Dispatch. All of them work on one shared cursor, pen and cell grid. The decoder and parser
 * state outlives a Feed call, so a sequence may span several. Problems go to Broken, which records
 * the first one found in the program's bytes and stays silent for a child's.
 */
#include "tests/fuzz/vt_emulator.h"

#include <cstdio>

#include "tests/fuzz/charset_reference.h"

namespace morvelin::fuzzing {
namespace {

// The corner of the terminal the program owns.
constexpr int kOwnColumns = 80;
// These limits bind only bytes whose source is the program. Clamping uses rows_ and columns_, so a
// child can use a larger screen in full.
constexpr int kOwnRows = 25;

constexpr uint8_t kEsc = 0x1B;

// Digits stop counting once the value reaches 100000, so the result is at most 999999 and adding
// it to a cursor position cannot overflow. For example, "1234567" gives 123456.
int ToInt(const std::string& digits) {
  int value = 0;
  for (const char digit : digits) {
    if (value < 100000) value = value * 10 + (digit - '0');
  }
  return value;
}

}  // namespace

// Both sizes must be at least 1, since the cursor starts on cell 1,1 and drawing indexes the grid
// without a check. The cells lie row by row, so row r, column c is at (r - 1) * columns + (c - 1).
// The bottom margin starts at the last row, which makes the whole screen the scrolling region.
VtEmulator::VtEmulator(int columns, int rows, Encoding encoding,
                       bool background_erase)
    : columns_(columns),
      rows_(rows),
      encoding_(encoding),
      background_erase_(background_erase),
      other_cells_(static_cast<size_t>(columns * rows)),
      cells_(static_cast<size_t>(columns * rows)),
      changed_(static_cast<size_t>(rows), false),
      margin_bottom_(rows) {}

void VtEmulator::Feed(const std::string& bytes, Source source) {
  source_ = source;
  for (const char byte : bytes) Byte(static_cast<uint8_t>(byte));
  // Only the program must finish what it starts within one write. A child's output may be cut
  // anywhere, and the next Feed carries on from the state left here.
  if (Strict() && (utf8_left_ > 0 || state_ != State::kGround)) {
    Broken("a write ends inside a character or a sequence");
  }
}

std::string VtEmulator::TakeAnswers() {
  std::string answers;
  // The swap empties answers_, so each answer is handed out once.
  answers.swap(answers_);
  return answers;
}

// Keeps the first fault only, since later ones may merely follow from it. Callers go on after this
// returns, so each must still leave the emulator in a usable state.
void VtEmulator::Broken(const std::string& what) {
  if (!Strict() || !fault_.empty()) return;
  char where[48];
  std::snprintf(where, sizeof where, " (cursor at %d,%d)", row_, column_);
  fault_ = what + where;
}

void VtEmulator::Byte(uint8_t byte) {
  // A control byte cuts a character short and acts on its own.
  if (utf8_left_ > 0 && (byte < utf8_low_ || byte > utf8_high_)) {
    Broken("ill-formed UTF-8");
    // The broken character becomes one U+FFFD, and the byte that broke it is then handled below as
    // a fresh one. E2 82 41 thus draws U+FFFD and then "A".
    utf8_left_ = 0;
    Text(0xFFFD);
  }
  if (utf8_left_ > 0) {
    // Each continuation byte adds six bits. For E2 82 AC the value goes 0x2, 0x82, 0x20AC.
    utf8_code_point_ = (utf8_code_point_ << 6) | (byte & 0x3Fu);
    // The lead byte narrows the range of the second byte only; later ones may be anything from 80
    // to BF.
    utf8_low_ = 0x80;
    utf8_high_ = 0xBF;
    if (--utf8_left_ == 0) Text(utf8_code_point_);
    return;
  }
  switch (state_) {
    case State::kGround:
      Ground(byte);
      return;
    case State::kEscape:
      Escape(byte);
      return;
    case State::kCsi:
      Csi(byte);
      return;
    case State::kDesignate:
    case State::kDesignateG1:
      if (byte == '0' || byte == 'B') {
        (state_ == State::kDesignate ? line_drawing_ : g1_line_drawing_) =
            byte == '0';
      } else {
        Broken("an unknown character set");
      }
      // An unknown set leaves the earlier choice in place, and its byte is consumed rather than
      // drawn.
      state_ = State::kGround;
      return;
  }
}

// Handles a byte outside any sequence. Bytes from 0x80 up start a UTF-8 character or go to
// SingleByte, depending on the encoding; the switch below sees only control bytes and 0x7F.
void VtEmulator::Ground(uint8_t byte) {
  if (byte >= 0x20 && byte < 0x7F) {
    Text(byte);
    return;
  }
  if (byte >= 0x80 && encoding_ != Encoding::kUtf8) {
    SingleByte(byte);
    return;
  }
  if (byte >= 0x80) {
    utf8_low_ = 0x80;
    utf8_high_ = 0xBF;
    if (byte >= 0xC2 && byte <= 0xDF) {
      utf8_left_ = 1;
      utf8_code_point_ = byte & 0x1Fu;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      utf8_left_ = 2;
      utf8_code_point_ = byte & 0x0Fu;
      // The narrowed ranges rule out what the lead byte alone cannot: overlong forms after E0 and
      // F0, surrogates after ED, and values above 0x10FFFF after F4.
      if (byte == 0xE0) utf8_low_ = 0xA0;
      if (byte == 0xED) utf8_high_ = 0x9F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      utf8_left_ = 3;
      utf8_code_point_ = byte & 0x07u;
      if (byte == 0xF0) utf8_low_ = 0x90;
      if (byte == 0xF4) utf8_high_ = 0x8F;
    } else {
      Broken("a byte that begins no UTF-8 character");
      Text(0xFFFD);
    }
    return;
  }
  switch (byte) {
    case kEsc:
      state_ = State::kEscape;
      return;
    case '\r':
      column_ = 1;
      wrap_pending_ = false;
      return;
    case '\n':
      LineFeed();
      return;
    case '\a':
      ++bells_;
      return;
    case 0x0E:
      if (Strict()) Broken("a shift-out");
      shifted_out_ = true;
      return;
    case 0x0F:
      shifted_out_ = false;
      return;
    case '\b':
      if (Strict()) Broken("a backspace");
      if (column_ > 1) --column_;
      wrap_pending_ = false;
      return;
    default:
      // For a child this records nothing, so the byte is simply ignored.
      Broken("the control byte " + std::to_string(byte));
      return;
  }
}

// The ASCII case comes first because there a high byte still takes up a cell, as "?", whereas a C1
// byte in the ISO sets draws nothing.
void VtEmulator::SingleByte(uint8_t byte) {
  if (encoding_ == Encoding::kAscii) {
    Broken("a byte above ASCII in the C locale");
    Text('?');
    return;
  }
  if (byte <= 0x9F) {
    Broken("a C1 control byte");
    return;
  }
  const uint32_t code_point =
      encoding_ == Encoding::kLatin9 ? Latin9Character(byte) : byte;
  Text(code_point);
}

// Draws one character at the cursor with the current pen. The order matters: a wrap still owed is
// carried out first, since it decides which row and column the checks, the insertion and the cell
// use.
void VtEmulator::Text(uint32_t code_point) {
  // The DEC line-drawing set, from 0x5F to 0x7E.
  static const uint16_t kLineDrawing[32] = {
      0x00A0, 0x25C6, 0x2592, 0x2409, 0x240C, 0x240D, 0x240A, 0x00B0,
      0x00B1, 0x2424, 0x240B, 0x2518, 0x2510, 0x250C, 0x2514, 0x253C,
      0x23BA, 0x23BB, 0x2500, 0x23BC, 0x23BD, 0x251C, 0x2524, 0x2534,
      0x252C, 0x2502, 0x2264, 0x2265, 0x03C0, 0x2260, 0x00A3, 0x00B7};
  const bool line_drawing = shifted_out_ ? g1_line_drawing_ : line_drawing_;
  if (line_drawing && code_point >= 0x5F && code_point <= 0x7E) {
    // The table starts at 0x5F, so "q" (0x71) takes entry 18, U+2500, a horizontal line.
    code_point = kLineDrawing[code_point - 0x5F];
  }
  if (code_point >= 0x80 && code_point <= 0x9F) {
    Broken("a C1 control character");
  }
  if (wrap_pending_ && autowrap_) {
    Broken("text that needs the terminal's own wrap");
    column_ = 1;
    LineFeed();
  }
  wrap_pending_ = false;
  if (Strict() && (row_ > kOwnRows || column_ > kOwnColumns)) {
    Broken("text drawn outside 80 x 25");
  }
  changed_[row_ - 1] = true;
  if (insert_mode_) {
    // The rest of the row moves right; its last cell drops off.
    for (int column = columns_; column > column_; --column) {
      // Works from the right end towards the cursor, so each cell is copied before it is
      // overwritten.
      cells_[(row_ - 1) * columns_ + (column - 1)] =
          cells_[(row_ - 1) * columns_ + (column - 2)];
    }
  }
  Cell& cell = cells_[(row_ - 1) * columns_ + (column_ - 1)];
  cell.code_point = code_point;
  cell.foreground = rendition_.foreground;
  cell.background = rendition_.background;
  cell.other_rendition = rendition_.other;
  if (column_ < columns_) {
    ++column_;
  } else if (autowrap_) {
    // The cursor stays on the last column and the wrap waits for the next character. On 80
    // columns, a full row followed by CR LF therefore moves down one row, not two. With autowrap
    // off, further text overwrites the last cell.
    wrap_pending_ = true;
  }
}

void VtEmulator::Escape(uint8_t byte) {
  // Set first, so that sequences of a single byte end here; the cases that need more bytes choose
  // their own state.
  state_ = State::kGround;
  switch (byte) {
    case '[':
      state_ = State::kCsi;
      csi_.clear();
      return;
    case '(':
      state_ = State::kDesignate;
      return;
    case ')':
      if (Strict()) Broken("a G1 designation");
      state_ = State::kDesignateG1;
      return;
    case '7':
      // As DEC terminals do, with the origin mode and the character sets.
      has_saved_ = true;
      saved_ = {row_,         column_,       wrap_pending_,    rendition_,
                origin_mode_, line_drawing_, g1_line_drawing_, shifted_out_};
      return;
    case '8':
      // With nothing saved, restoring means the home position and default settings.
      if (!has_saved_)
        saved_ = {1, 1, false, Rendition(), false, false, false, false};
      row_ = saved_.row;
      column_ = saved_.column;
      wrap_pending_ = saved_.wrap_pending;
      rendition_ = saved_.rendition;
      origin_mode_ = saved_.origin_mode;
      line_drawing_ = saved_.g0_line_drawing;
      g1_line_drawing_ = saved_.g1_line_drawing;
      shifted_out_ = saved_.shifted_out;
      return;
    default:
      Broken("an unknown escape sequence");
      return;
  }
}

// Collects parameter and intermediate bytes until a final byte from 0x40 to 0x7E arrives, then
// lets Dispatch read them from csi_.
void VtEmulator::Csi(uint8_t byte) {
  if (byte >= 0x20 && byte <= 0x3F) {
    csi_.push_back(static_cast<char>(byte));
    return;
  }
  // Must come before the calls below: an ESC that breaks off the sequence goes through Ground,
  // which sets kEscape, and that must not be overwritten.
  state_ = State::kGround;
  if (byte >= 0x40 && byte <= 0x7E) {
    Dispatch(byte);
    return;
  }
  Broken("a byte that breaks off a control sequence");
  Ground(byte);
}

// Skips a leading "?" or ">", then steps over one ";" for each index. With "5;;7", index 0 gives
// 5, index 1 the fallback and index 2 gives 7.
int VtEmulator::Parameter(size_t index, int fallback) const {
  size_t start = 0;
  if (!csi_.empty() && (csi_[0] == '?' || csi_[0] == '>')) start = 1;
  for (size_t i = 0; i < index; ++i) {
    start = csi_.find(';', start);
    if (start == std::string::npos) return fallback;
    ++start;
  }
  std::string digits;
  for (size_t at = start;
       at < csi_.size() && csi_[at] >= '0' && csi_[at] <= '9'; ++at) {
    digits.push_back(csi_[at]);
  }
  if (digits.empty()) return fallback;
  const int value = ToInt(digits);
  // Where the default is 1, an explicit 0 also means 1, so "0;0H" goes to the same place as "H".
  return value == 0 && fallback == 1 ? 1 : value;
}

void VtEmulator::Dispatch(uint8_t final_byte) {
  const bool private_mode = !csi_.empty() && csi_[0] == '?';
  const bool space = !csi_.empty() && csi_.back() == ' ';
  if (private_mode) {
    if (final_byte != 'h' && final_byte != 'l') {
      Broken("an unknown private sequence");
      return;
    }
    const bool on = final_byte == 'h';
    // One more than the separators, so "?7;25l" turns off both mode 7 and mode 25.
    size_t parameters = 1;
    for (const char byte : csi_) parameters += byte == ';';
    for (size_t i = 0; i < parameters; ++i) PrivateMode(Parameter(i, 0), on);
    return;
  }
  if (space) {
    if (final_byte == 'q') {
      // The digits end at the blank, so "2 q" yields 2.
      cursor_style_ = Parameter(0, 0);
    } else {
      Broken("an unknown sequence with a blank");
    }
    return;
  }
  switch (final_byte) {
    case 'H':
    case 'f': {
      // In origin mode rows count from the top margin: with margins 5 to 20, row 3 is screen row 3
      // + 5 - 1 = 7.
      const int row = Parameter(0, 1) + HomeRow() - 1;
      const int column = Parameter(1, 1);
      if (Strict() && (row > kOwnRows || column > kOwnColumns)) {
        Broken("the cursor placed outside 80 x 25");
      }
      const int lowest = origin_mode_ ? margin_bottom_ : rows_;
      row_ = row > lowest ? lowest : row;
      column_ = column > columns_ ? columns_ : column;
      wrap_pending_ = false;
      return;
    }
    case 'A':
    case 'B':
    case 'C':
    case 'D': {
      const int count = Parameter(0, 1);
      int row = row_ + (final_byte == 'B' ? count : 0) -
                (final_byte == 'A' ? count : 0);
      int column = column_ + (final_byte == 'C' ? count : 0) -
                   (final_byte == 'D' ? count : 0);
      if (Strict() &&
          (row < 1 || row > kOwnRows || column < 1 || column > kOwnColumns)) {
        Broken("a cursor move that leaves 80 x 25");
      }
      // A move that goes too far stops at the screen's edge; the scrolling margins do not limit
      // it.
      row_ = row < 1 ? 1 : (row > rows_ ? rows_ : row);
      column_ = column < 1 ? 1 : (column > columns_ ? columns_ : column);
      wrap_pending_ = false;
      return;
    }
    case 'r': {
      const int top = Parameter(0, 1);
      const int bottom = Parameter(1, rows_);
      if (top >= bottom || bottom > rows_) {
        Broken("scrolling margins a terminal ignores");
        return;
      }
      // Margins covering the full screen are allowed even on a tall terminal, because that is how
      // the program gives the region back; "r" without parameters does the same.
      if (Strict() && bottom > kOwnRows && !(top == 1 && bottom == rows_)) {
        Broken("scrolling margins below row 25");
      }
      margin_top_ = top;
      margin_bottom_ = bottom;
      // Needs the new margins already stored, as HomeRow reads margin_top_ in origin mode.
      row_ = HomeRow();
      column_ = 1;
      wrap_pending_ = false;
      return;
    }
    case 'X': {
      const int count = Parameter(0, 1);
      if (Strict() && column_ + count - 1 > kOwnColumns) {
        Broken("an erase past column 80");
      }
      const int last = column_ + count - 1;
      Erase(row_, column_, last > columns_ ? columns_ : last);
      wrap_pending_ = false;
      return;
    }
    case 'J':
      if (Parameter(0, 0) != 2 && Strict()) Broken("a partial erase display");
      for (int row = 1; row <= rows_; ++row) Erase(row, 1, columns_);
      return;
    case 'K':
      if (Strict()) Broken("an erase in line");
      Erase(row_, column_, columns_);
      return;
    case 'm':
      Sgr();
      return;
    case 'h':
    case 'l':
      // Of the ANSI modes only IRM.
      if (Parameter(0, 0) == 4 && csi_.find(';') == std::string::npos) {
        insert_mode_ = final_byte == 'h';
      } else {
        Broken("an unknown mode");
      }
      return;
    case 'n':
      if (Parameter(0, 0) == 6) {
        // Reports the row counted as cursor placement counts it, so sending the answer back as a
        // position returns to the same cell.
        answers_ += "\x1b[" + std::to_string(row_ - HomeRow() + 1) + ";" +
                    std::to_string(column_) + "R";
      } else {
        Broken("an unknown status request");
      }
      return;
    default:
      Broken(std::string("an unknown control sequence ending in ") +
             static_cast<char>(final_byte));
      return;
  }
}

void VtEmulator::PrivateMode(int mode, bool on) {
  switch (mode) {
    case 25:
      cursor_visible_ = on;
      return;
    case 7:
      autowrap_ = on;
      // A wrap left pending would otherwise take effect if autowrap came back on before the cursor
      // moved.
      if (!on) wrap_pending_ = false;
      return;
    case 6:
      // Either way the cursor goes home.
      origin_mode_ = on;
      row_ = HomeRow();
      column_ = 1;
      wrap_pending_ = false;
      return;
    case 1:
      cursor_keys_application_ = on;
      return;
    case 1000:
    case 1002:
    case 1003:
      reports_mouse_ = on;
      return;
    case 2004:
      brackets_paste_ = on;
      return;
    case 1047:
      SwitchScreen(on);
      return;
    case 1049:
      // The cursor saved on the way in and restored on the way out.
      if (on && !alternate_shown_) {
        // Done only when entering from the main screen, so a repeated request does not replace the
        // saved position.
        saved_for_alternate_ = {
            row_,         column_,       wrap_pending_,    rendition_,
            origin_mode_, line_drawing_, g1_line_drawing_, shifted_out_};
      }
      if (Strict()) Broken("the alternate screen's 1049 form");
      SwitchScreen(on);
      if (!on) {
        row_ = saved_for_alternate_.row;
        column_ = saved_for_alternate_.column;
        wrap_pending_ = false;
      }
      return;
    default:
      Broken("an unknown private mode");
      return;
  }
}

void VtEmulator::SwitchScreen(bool alternate) {
  // Asking for the screen already shown must change nothing; going on would swap in the wrong
  // cells.
  if (alternate == alternate_shown_) return;
  alternate_shown_ = alternate;
  // cells_ holds whichever screen is shown, so drawing and reading need not know which it is. The
  // cursor, margins and pen are shared by both.
  cells_.swap(other_cells_);
  // The alternate screen is blank when it is shown.
  if (alternate) {
    for (Cell& cell : cells_) cell = Cell();
  }
  changed_.assign(changed_.size(), true);
}

// Reads the whole list first, because a 24-bit colour spans five parameters. Left-out parameters
// count as 0, so a bare "m" resets the pen and "1;;31" reads as 1, 0, 31.
void VtEmulator::Sgr() {
  std::vector<int> parameters;
  for (size_t i = 0;; ++i) {
    const int value = Parameter(i, -1);
    parameters.push_back(value < 0 ? 0 : value);
    size_t separators = 0;
    for (const char byte : csi_) separators += byte == ';';
    if (i >= separators) break;
  }
  for (size_t i = 0; i < parameters.size(); ++i) {
    const int value = parameters[i];
    if ((value == 38 || value == 48) && i + 1 < parameters.size() &&
        parameters[i + 1] == 2) {
      const int colour = PcColourOf(parameters, i + 2);
      if (colour == kDefaultColour) Broken("a 24-bit colour the PC lacks");
      if (value == 38) {
        rendition_.foreground = colour;
      } else {
        if (colour >= 8) Broken("a bright background");
        rendition_.background = colour;
      }
      // Skips 2, r, g and b; the loop's own step then passes the 38 or 48.
      i += 4;
      continue;
    }
    if (value == 0) {
      rendition_ = Rendition();
    } else if (value >= 30 && value <= 37) {
      rendition_.foreground = value - 30;
    } else if (value >= 90 && value <= 97) {
      rendition_.foreground = value - 90 + 8;
    } else if (value >= 40 && value <= 47) {
      rendition_.background = value - 40;
    } else if (value == 49) {
      rendition_.background = kDefaultColour;
    } else if (Strict()) {
      // The branches after this one are reached only by a child's bytes.
      Broken("a rendition the program never uses: " + std::to_string(value));
    } else if (value == 39) {
      rendition_.foreground = kDefaultColour;
    } else if (value >= 100 && value <= 107) {
      rendition_.background = value - 100 + 8;
    } else if (value >= 21 && value <= 29) {
      rendition_.other = false;
    } else {
      rendition_.other = true;  // bold, underline, reverse, 256 colours, ...
    }
  }
}

int VtEmulator::PcColourOf(const std::vector<int>& parameters, size_t at) {
  // The PC's 16 colours, in ANSI order: black, red, green, yellow (brown),
  // blue, magenta, cyan, white, then the bright ones.
  static const int kRgb[16] = {0x000000, 0xAA0000, 0x00AA00, 0xAA5500,
                               0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
                               0x555555, 0xFF5555, 0x55FF55, 0xFFFF55,
                               0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF};
  // All three components must be present, or the colour counts as unknown.
  if (at + 2 >= parameters.size()) return kDefaultColour;
  // Only an exact match counts: 170;85;0 packs to 0xAA5500, which is colour 3.
  const int rgb =
      parameters[at] << 16 | parameters[at + 1] << 8 | parameters[at + 2];
  for (int colour = 0; colour < 16; ++colour) {
    if (kRgb[colour] == rgb) return colour;
  }
  return kDefaultColour;
}

// Moves down a row and keeps the column. Only on the bottom margin does the region scroll; below
// it the cursor stops at the last row without scrolling.
void VtEmulator::LineFeed() {
  wrap_pending_ = false;
  if (row_ == margin_bottom_) {
    ScrollRegionUp();
    return;
  }
  if (row_ < rows_) ++row_;
  if (Strict() && row_ > kOwnRows) Broken("a line feed below row 25");
}

void VtEmulator::ScrollRegionUp() {
  for (int row = margin_top_; row < margin_bottom_; ++row) {
    for (int column = 1; column <= columns_; ++column) {
      // Going from the top down, each row takes the one below it before that one is overwritten.
      // Rows outside the margins stay untouched.
      cells_[(row - 1) * columns_ + (column - 1)] =
          cells_[row * columns_ + (column - 1)];
      changed_[row - 1] = true;
    }
  }
  Erase(margin_bottom_, 1, columns_);
}

// Blanks an inclusive range of columns without moving the cursor. Callers clamp the range to the
// row first, as nothing is checked here.
void VtEmulator::Erase(int row, int first_column, int last_column) {
  changed_[row - 1] = true;
  for (int column = first_column; column <= last_column; ++column) {
    Cell& cell = cells_[(row - 1) * columns_ + (column - 1)];
    cell.code_point = ' ';
    cell.foreground =
        background_erase_ ? rendition_.foreground : kDefaultColour;
    cell.background =
        background_erase_ ? rendition_.background : kDefaultColour;
    cell.other_rendition = false;
  }
}

}  // namespace morvelin::fuzzing
