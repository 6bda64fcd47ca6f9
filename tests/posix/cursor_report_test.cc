/*
 * Checks that a terminal's cursor report, ESC [ row ; column R, is cut out of the typed bytes
 * around it, with keys before and after it left in order.
 */
#include "platform/posix/cursor_report.h"

#include <string>

#include "gtest/gtest.h"

namespace morvelin {
namespace {

TEST(CursorReportTest, FindsTheAnswerAndKeepsEverythingElse) {
  struct Case {
    const char* name;
    std::string bytes;
    bool found;
    unsigned row, column;
    std::string rest;
  };
  // Arrow keys also begin with ESC [, so the search must go on past them. An incomplete report
  // stays in the buffer, where later bytes can complete it.
  const Case cases[] = {
      {"alone", "\x1b[12;34R", true, 12, 34, ""},
      {"keys before and after", "ab\x1b[3;1Rcd", true, 3, 1, "abcd"},
      {"after an arrow key", "\x1b[A\x1b[25;80R", true, 25, 80, "\x1b[A"},
      {"after a key with parameters", "\x1b[3~\x1b[7;9R", true, 7, 9,
       "\x1b[3~"},
      {"not yet complete", "x\x1b[12;3", false, 0, 0, "x\x1b[12;3"},
      {"no column", "\x1b[12R", false, 0, 0, "\x1b[12R"},
      {"nothing", "hello", false, 0, 0, "hello"},
  };
  for (const Case& c : cases) {
    std::string bytes = c.bytes;
    unsigned row = 0, column = 0;
    EXPECT_EQ(ExtractCursorReport(&bytes, &row, &column), c.found) << c.name;
    EXPECT_EQ(bytes, c.rest) << c.name;
    if (c.found) {
      EXPECT_EQ(row, c.row) << c.name;
      EXPECT_EQ(column, c.column) << c.name;
    }
  }
}

}  // namespace
}  // namespace morvelin
