#include "platform/posix/cursor_motion.h"

#include <string>

#include "gtest/gtest.h"

namespace morvelin {
namespace {

// What each margin allows: a relative move or line feed that would meet a
// margin (and stop there, or scroll) is never used; unknown margins or an
// unknown cursor allow only the absolute move; CR only where it is exact.
TEST(ShortestMoveTest, RelativeMovesOnlyWhereNoMarginStopsThem) {
  const MoveRules whole = {Margins::kWhole, 0, 0, true};
  const MoveRules region = {Margins::kRegion, 5, 20, true};
  const MoveRules unknown = {Margins::kUnknown, 0, 0, true};
  const MoveRules cr_not_exact = {Margins::kWhole, 0, 0, false};
  struct Case {
    const char* name;
    MoveRules rules;
    bool known;
    unsigned from_row, from_column, row, column;
    const char* bytes;
  };
  const Case cases[] = {
      {"unknown cursor", whole, false, 3, 10, 3, 11, "\x1b[3;11H"},
      {"same place", whole, true, 3, 10, 3, 10, ""},
      {"unknown margins, down", unknown, true, 3, 1, 4, 1, "\x1b[4H"},
      {"unknown margins, along the row", unknown, true, 3, 10, 3, 1, "\r"},
      {"line feed inside the region", region, true, 6, 1, 7, 1, "\n"},
      {"line feed onto the bottom margin", region, true, 19, 1, 20, 1, "\n"},
      {"down across the bottom margin", region, true, 20, 4, 21, 4,
       "\x1b[21;4H"},
      {"down below the region", region, true, 21, 4, 22, 4, "\x1b[B"},
      {"up inside the region", region, true, 9, 4, 6, 4, "\x1b[3A"},
      {"up across the top margin", region, true, 6, 4, 4, 4, "\x1b[4;4H"},
      {"CR that is not exact", cr_not_exact, true, 13, 5, 13, 1, "\x1b[4D"},
      {"line feeds only from column 1", cr_not_exact, true, 3, 1, 5, 1, "\n\n"},
      {"no CR LF where CR is not exact", cr_not_exact, true, 3, 10, 4, 1,
       "\x1b[4H"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ShortestMove(c.rules, c.known, c.from_row, c.from_column, c.row,
                           c.column),
              c.bytes);
  }
}

}  // namespace
}  // namespace morvelin
