// The cursor-report filter on what a terminal may send after the cursor
// query: keys typed meanwhile (escape sequences of function keys, broken-off
// answers, digits, anything) around zero or more answers. It must pick out
// exactly the first well-formed answer, as an independent search finds it,
// and pass every byte before it on as typed, in order; with none, every
// byte.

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
  // Fed as the screen feeds it: byte by byte until the answer is complete;
  // what comes after it is not the filter's.
  const CursorReportMatch expected = FindFirstCursorReport(bytes);
  morvelin::CursorReportFilter filter;
  size_t fed = 0;
  while (fed < bytes.size() && !filter.Answered()) {
    const bool completes = filter.Feed(static_cast<uint8_t>(bytes[fed++]));
    Require(completes == filter.Answered(),
            "Feed() is true exactly for the byte that completes the answer");
  }
  filter.Finish();
  Require(filter.Answered() == expected.found,
          "an answer is found exactly when there is one");
  if (!expected.found) {
    Require(filter.Typed() == bytes,
            "without an answer every byte is passed on, in order");
    return 0;
  }
  Require(fed == expected.start + expected.length,
          "the answer is complete with its final R");
  Require(filter.Row() == expected.row && filter.Column() == expected.column,
          "the position is the first answer's");
  Require(filter.Typed() == bytes.substr(0, expected.start),
          "every byte before the answer is passed on, in order");
  const std::string typed = filter.Typed();
  Require(!filter.Feed('x') && filter.Typed() == typed,
          "after the answer the filter takes nothing more");
  return 0;
}
