// The cursor-report parser on what a terminal may send while the program
// waits for the answer: keys typed meanwhile (escape sequences of function
// keys, broken-off answers, digits, anything) around zero or more answers.
// It must remove exactly the first well-formed report, as an independent
// regular expression finds it, and touch nothing else; with none, nothing at
// all.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/posix/vt.h"
#include "tests/fuzz/cursor_report_reference.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/invariant.h"

namespace morvelin::fuzzing {
namespace {

std::string Digits(FuzzInput& in) {
  // Up to 7 digits: more than a report may hold, too.
  std::string digits;
  for (unsigned count = in.Below(8); count > 0; --count) {
    digits.push_back(static_cast<char>('0' + in.Below(10)));
  }
  return digits;
}

// Pieces a terminal's input is made of, more often well-formed or nearly
// so than random bytes would be.
std::string Piece(FuzzInput& in) {
  switch (in.Below(6)) {
    case 0:
      return "\x1b[" + Digits(in) + ";" + Digits(in) + "R";
    case 1: {  // a report broken off somewhere
      const std::string report = "\x1b[" + Digits(in) + ";" + Digits(in) + "R";
      return report.substr(0, in.Below(static_cast<unsigned>(report.size())));
    }
    case 2:
      return "\x1b[";
    case 3:
      return Digits(in);
    case 4:
      return std::string(1, ";R\x1b["[in.Below(4)]);
    default:
      return in.Bytes(in.Below(8));
  }
}

}  // namespace
}  // namespace morvelin::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace morvelin::fuzzing;
  FuzzInput in(data, size);
  std::string bytes;
  if (in.Below(2) == 0) {
    bytes = in.Bytes(size);
  } else {
    while (!in.Empty()) bytes += Piece(in);
  }
  const CursorReportMatch expected = FindFirstCursorReport(bytes);
  std::string parsed = bytes;
  unsigned row = 12345678;
  unsigned column = 87654321;
  const bool found = morvelin::ExtractCursorReport(&parsed, &row, &column);
  Require(found == expected.found,
          "a report is found exactly when there is one");
  if (!found) {
    Require(parsed == bytes, "without a report the bytes stay as they were");
    Require(row == 12345678 && column == 87654321,
            "without a report the position is not touched");
    return 0;
  }
  Require(row == expected.row && column == expected.column,
          "the position is the first report's");
  Require(parsed == bytes.substr(0, expected.start) +
                        bytes.substr(expected.start + expected.length),
          "exactly the first report is cut out, everything else kept in order");
  return 0;
}
