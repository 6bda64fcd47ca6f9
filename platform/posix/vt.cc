#include "platform/posix/vt.h"

namespace morvelin {
namespace {

constexpr char kCsi[] = "\x1b[";

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to
// the ANSI order of SGR colours.
constexpr uint8_t kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendNumber(std::string* out, unsigned value) {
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

// Reads decimal digits from `at`; false if there are none or too many.
bool ReadNumber(const std::string& bytes, size_t* at, unsigned* value) {
  size_t digits = 0;
  unsigned number = 0;
  while (*at < bytes.size() && bytes[*at] >= '0' && bytes[*at] <= '9') {
    if (++digits > 5) return false;
    number = number * 10 + static_cast<unsigned>(bytes[*at] - '0');
    ++*at;
  }
  *value = number;
  return digits > 0;
}

}  // namespace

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

unsigned SgrForeground(uint8_t pc_colour) {
  return (pc_colour < 8 ? 30u : 90u) + kAnsiOfPc[pc_colour & 7];
}

unsigned SgrBackground(uint8_t pc_colour) {
  return 40u + kAnsiOfPc[pc_colour & 7];
}

void AppendSgr(std::string* out, const unsigned* parameters, unsigned count) {
  out->append(kCsi);
  for (unsigned i = 0; i < count; ++i) {
    if (i > 0) out->push_back(';');
    AppendNumber(out, parameters[i]);
  }
  out->push_back('m');
}

void AppendColours(std::string* out, Attribute attribute) {
  const unsigned parameters[] = {SgrForeground(attribute & 0x0F),
                                 SgrBackground((attribute >> 4) & 0x07)};
  AppendSgr(out, parameters, 2);
}

void AppendDefaultColours(std::string* out) { out->append("\x1b[0m"); }

void AppendScrollRegion(std::string* out, unsigned top, unsigned bottom) {
  out->append(kCsi);
  AppendNumber(out, top);
  out->push_back(';');
  AppendNumber(out, bottom);
  out->push_back('r');
}

void AppendResetScrollRegion(std::string* out) { out->append("\x1b[r"); }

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

void AppendNormalCursorShape(std::string* out) { out->append("\x1b[0 q"); }

void AppendCursorQuery(std::string* out) { out->append("\x1b[6n"); }

void AppendSaveCursor(std::string* out) {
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
}

bool ExtractCursorReport(std::string* bytes, unsigned* row, unsigned* column) {
  for (size_t start = bytes->find("\x1b["); start != std::string::npos;
       start = bytes->find("\x1b[", start + 1)) {
    size_t at = start + 2;
    unsigned found_row = 0;
    unsigned found_column = 0;
    if (!ReadNumber(*bytes, &at, &found_row)) continue;
    if (at >= bytes->size() || (*bytes)[at] != ';') continue;
    ++at;
    if (!ReadNumber(*bytes, &at, &found_column)) continue;
    if (at >= bytes->size() || (*bytes)[at] != 'R') continue;
    bytes->erase(start, at + 1 - start);
    *row = found_row;
    *column = found_column;
    return true;
  }
  return false;
}

}  // namespace morvelin
