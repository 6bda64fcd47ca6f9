#include "tests/fuzz/cursor_report_reference.h"

namespace morvelin::fuzzing {
namespace {

// 1 to 5 decimal digits from `at` on, then `follows`: the number, and `at`
// moved past `follows`; false if the bytes there are not of that form.
bool Number(const std::string& bytes, size_t* at, char follows,
            unsigned* value) {
  size_t end = *at;
  while (end < bytes.size() && end - *at < 6 && bytes[end] >= '0' &&
         bytes[end] <= '9') {
    ++end;
  }
  const size_t digits = end - *at;
  if (digits < 1 || digits > 5 || end >= bytes.size() ||
      bytes[end] != follows) {
    return false;
  }
  *value = 0;
  for (size_t i = *at; i < end; ++i) {
    *value = *value * 10 + static_cast<unsigned>(bytes[i] - '0');
  }
  *at = end + 1;
  return true;
}

}  // namespace

CursorReportMatch FindFirstCursorReport(const std::string& bytes) {
  CursorReportMatch report;
  for (size_t start = 0; start + 1 < bytes.size(); ++start) {
    if (bytes[start] != '\x1b' || bytes[start + 1] != '[') continue;
    size_t at = start + 2;
    unsigned row = 0;
    unsigned column = 0;
    if (Number(bytes, &at, ';', &row) && Number(bytes, &at, 'R', &column)) {
      report = {true, start, at - start, row, column};
      return report;
    }
  }
  return report;
}

}  // namespace morvelin::fuzzing
