#ifndef MORVELIN_TESTS_FUZZ_CURSOR_REPORT_REFERENCE_H_
#define MORVELIN_TESTS_FUZZ_CURSOR_REPORT_REFERENCE_H_

#include <cstddef>
#include <string>

namespace morvelin::fuzzing {

// The first cursor report in the bytes, found by trying every place it can
// begin: ESC [ row ; column R, each number 1 to 5 decimal digits.
struct CursorReportMatch {
  bool found = false;
  size_t start = 0;
  size_t length = 0;
  unsigned row = 0;
  unsigned column = 0;
};

CursorReportMatch FindFirstCursorReport(const std::string& bytes);

}  // namespace morvelin::fuzzing

#endif  // MORVELIN_TESTS_FUZZ_CURSOR_REPORT_REFERENCE_H_
