#include "tests/fuzz/cursor_report_reference.h"

#include <regex>

namespace morvelin::fuzzing {

CursorReportMatch FindFirstCursorReport(const std::string& bytes) {
  static const std::regex kReport("\x1b\\[([0-9]{1,5});([0-9]{1,5})R");
  std::smatch match;
  CursorReportMatch report;
  if (!std::regex_search(bytes, match, kReport)) return report;
  report.found = true;
  report.start = static_cast<size_t>(match.position(0));
  report.length = static_cast<size_t>(match.length(0));
  report.row = static_cast<unsigned>(std::stoul(match[1].str()));
  report.column = static_cast<unsigned>(std::stoul(match[2].str()));
  return report;
}

}  // namespace morvelin::fuzzing
