/*
 * Tries each ESC [ in the buffer as the start of a report and drops a candidate at the first byte
 * that does not fit.
 */
#include "platform/posix/cursor_report.h"

namespace morvelin {
namespace {

// Reads decimal digits from `at`; false if there are none or too many.
bool ReadNumber(const std::string& bytes, size_t* at, unsigned* value) {
  size_t digits = 0;
  unsigned number = 0;
  while (*at < bytes.size() && bytes[*at] >= '0' && bytes[*at] <= '9') {
    // Five digits keep the number at 99999 or less, so it cannot overflow.
    if (++digits > 5) return false;
    number = number * 10 + static_cast<unsigned>(bytes[*at] - '0');
    ++*at;
  }
  *value = number;
  return digits > 0;
}

}  // namespace

bool ExtractCursorReport(std::string* bytes, unsigned* row, unsigned* column) {
  for (size_t start = bytes->find("\x1b["); start != std::string::npos;
       start = bytes->find("\x1b[", start + 1)) {
    size_t at = start + 2;
    unsigned found_row = 0;
    unsigned found_column = 0;
    // An arrow key such as ESC [ A fails here, and the search goes on behind its ESC.
    if (!ReadNumber(*bytes, &at, &found_row)) continue;
    if (at >= bytes->size() || (*bytes)[at] != ';') continue;
    ++at;
    if (!ReadNumber(*bytes, &at, &found_column)) continue;
    if (at >= bytes->size() || (*bytes)[at] != 'R') continue;
    // With "a", ESC, "[12;40R", start is 1 and at is 8, so eight bytes go.
    bytes->erase(start, at + 1 - start);
    *row = found_row;
    *column = found_column;
    return true;
  }
  return false;
}

}  // namespace morvelin
