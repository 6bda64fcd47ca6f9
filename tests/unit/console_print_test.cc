/*
 * Prints text through a Console onto a fake 80 by 25 screen, then checks the rows, colours and
 * cursor that result. The fixture starts the console in grey on blue, and each test gets fresh
 * fakes, so printing begins at row 1, column 1. A table of cases covers wrapping and line ends,
 * while separate tests cover the scrolling window, clearing, refused windows, mode switches and
 * control bytes.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "tests/unit/fakes.h"

namespace morvelin {
namespace {

// The high four bits are the background and the low four the foreground, so 0x17 is colour 7 on
// colour 1.
constexpr Attribute kGreyOnBlue = 0x17;

class ConsolePrintTest : public ::testing::Test {
 protected:
  ConsolePrintTest() : console(screen, keyboard) { StartBlueScreen(console); }

  // FromString gets only a pointer and no length, so text with a zero byte inside cannot be tested
  // through this helper.
  void PrintText(const std::string& text, bool line_end) {
    console.Print(Text::FromString(text.c_str()), line_end);
  }

  // Members are built in the order declared, so both fakes must stay above the console, whose
  // constructor takes them.
  FakeScreen screen;
  ScriptedKeyboard keyboard;
  Console console;
};

struct PrintCase {
  const char* name;
  std::vector<std::pair<std::string, bool>> prints;  // text, line end
  // Trailing blanks are trimmed before comparing, so "(-: " is expected as "(-:". An empty last
  // entry checks that nothing spilled onto the row below.
  std::vector<std::string> rows;                     // from row 1 on
  CursorPosition cursor;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const PrintCase& c, std::ostream* os) { *os << c.name; }

class PrintRulesTest : public ConsolePrintTest,
                       public ::testing::WithParamInterface<PrintCase> {};

TEST_P(PrintRulesTest, LaysTextOutOnRows) {
  const PrintCase& c = GetParam();
  for (const auto& [text, line_end] : c.prints) PrintText(text, line_end);
  for (size_t i = 0; i < c.rows.size(); ++i) {
    EXPECT_EQ(screen.TrimmedRow(static_cast<int>(i) + 1), c.rows[i])
        << "row " << i + 1;
  }
  EXPECT_EQ(console.Cursor().row, c.cursor.row);
  EXPECT_EQ(console.Cursor().column, c.cursor.column);
}

// With the four columns of "(-: ", 76 characters fill the row exactly; one more no longer fits and
// moves the whole text down.
const std::string k76 = Repeat('a', 76);
const std::string k80 = Repeat('b', 80);

// A full row leaves the wrap pending: the next character or a line end uses it up, so 80
// characters and a line end move down one row, not two. The case names become test names, so they
// must be unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Console, PrintRulesTest,
    ::testing::Values(
        PrintCase{"ShortTextStaysOnItsRow",
                  {{"(-: ", false}, {"OLLEH", true}},
                  {"(-: OLLEH", ""},
                  {2, 1}},
        PrintCase{"TextThatFitsExactlyFillsTheRowWithoutABlankRowAfter",
                  {{"(-: ", false}, {k76, true}, {"next", false}},
                  {"(-: " + k76, "next"},
                  {2, 5}},
        PrintCase{"TooLongForTheRestOfTheRowStartsOnTheNextRow",
                  {{"(-: ", false}, {k76 + "z", true}},
                  {"(-:", k76 + "z", ""},
                  {3, 1}},
        PrintCase{"FillingColumn80DefersTheWrapToTheNextCharacter",
                  {{k80, false}, {"c", false}},
                  {k80, "c"},
                  {2, 2}},
        // The 80th column is still on the row, and only the text after it
        // wraps.
        PrintCase{"SeventyNineThenOneFillsTheRowAndTheNextWraps",
                  {{Repeat('b', 79), false}, {"c", false}, {"d", false}},
                  {Repeat('b', 79) + "c", "d"},
                  {2, 2}},
        PrintCase{"ALineEndAfterAFullRowMovesDownOnlyOnce",
                  {{k80, false}, {"", true}, {"c", false}},
                  {k80, "c"},
                  {2, 2}},
        PrintCase{"TextLongerThanARowWrapsEvery80Columns",
                  {{Repeat('x', 170), true}},
                  {Repeat('x', 80), Repeat('x', 80), Repeat('x', 10), ""},
                  {4, 1}},
        PrintCase{"AnEmptyTextWithoutLineEndChangesNothing",
                  {{"ab", false}, {"", false}, {"c", false}},
                  {"abc"},
                  {1, 4}},
        PrintCase{"AnEmptyLineIsABlankRow",
                  {{"", true}, {"x", true}},
                  {"", "x"},
                  {3, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// The window has 21 rows, and the line end after the last text leaves row 25 blank. Rows 5 to 24
// therefore hold the last 20 of the 30 lines, 10 to 29.
TEST_F(ConsolePrintTest, ScrollingMovesOnlyTheWindowAndBlanksInColour) {
  PrintText("box", true);
  ASSERT_EQ(console.SetTextWindow(5, 25), Failure::kNone);
  for (int i = 0; i < 30; ++i) PrintText("line " + std::to_string(i), true);
  EXPECT_EQ(screen.TrimmedRow(1), "box");
  EXPECT_EQ(screen.TrimmedRow(5), "line 10");
  EXPECT_EQ(screen.TrimmedRow(24), "line 29");
  EXPECT_EQ(screen.TrimmedRow(25), "");
  EXPECT_TRUE(screen.RowsHaveAttribute(1, 25, kGreyOnBlue));
  EXPECT_EQ(console.Cursor().row, 25);
}

TEST_F(ConsolePrintTest, WrappingOnTheLastRowScrollsTheWindow) {
  ASSERT_EQ(console.SetTextWindow(5, 25), Failure::kNone);
  // Setting the window puts the cursor on its top row, so 20 line ends take it from row 5 to row
  // 25 without scrolling.
  for (int i = 0; i < 20; ++i) PrintText("", true);
  ASSERT_EQ(console.Cursor().row, 25);
  PrintText(Repeat('w', 85), false);
  EXPECT_EQ(screen.TrimmedRow(24), Repeat('w', 80));
  EXPECT_EQ(screen.TrimmedRow(25), Repeat('w', 5));
}

TEST_F(ConsolePrintTest, ClearBlanksTheWindowAndTheLastRowOnly) {
  PrintText("kept above the window", true);
  ASSERT_EQ(console.SetTextWindow(2, 10), Failure::kNone);
  PrintText("gone", true);
  // The colour changes just before clearing, so attribute 0x07 marks exactly the rows that Clear
  // wrote: the window and row 25, which lies outside it.
  console.SetColours(7, 0);
  console.Clear();
  EXPECT_EQ(screen.TrimmedRow(1), "kept above the window");
  EXPECT_EQ(screen.At(1, 1).attribute, kGreyOnBlue);
  EXPECT_TRUE(screen.RowsHaveAttribute(2, 10, 0x07));
  EXPECT_TRUE(screen.RowsHaveAttribute(11, 24, kGreyOnBlue));
  EXPECT_TRUE(screen.RowsHaveAttribute(25, 25, 0x07));
  EXPECT_EQ(console.Cursor().row, 2);
  EXPECT_EQ(console.Cursor().column, 1);
}

TEST_F(ConsolePrintTest, ABadTextWindowIsRefusedAndChangesNothing) {
  PrintText("ab", false);
  // The pairs break one limit each: top below 1, top past bottom, bottom past 25. Column 3
  // afterwards shows that a refused call does not move the cursor either.
  for (auto [top, bottom] :
       std::vector<std::pair<int, int>>{{0, 25}, {6, 5}, {1, 26}}) {
    EXPECT_EQ(console.SetTextWindow(top, bottom),
              Failure::kIllegalFunctionCall);
  }
  EXPECT_EQ(console.WindowTop(), 1);
  EXPECT_EQ(console.WindowBottom(), 24);
  EXPECT_EQ(console.Cursor().column, 3);
}

TEST_F(ConsolePrintTest, SettingTheSizeTheScreenHasIsNoModeSwitch) {
  // The one switch counted here comes from the fixture's setup.
  EXPECT_EQ(screen.mode_switches, 1);
  PrintText("stays", false);
  console.SetScreenSize(80, 25);
  EXPECT_EQ(screen.mode_switches, 1);
  EXPECT_EQ(screen.TrimmedRow(1), "stays");
  EXPECT_EQ(console.Cursor().column, 6);
}

TEST_F(ConsolePrintTest, GlyphsGoOutAsTheyAreIncludingControlBytes) {
  // These five bytes would clear the screen and beep if interpreted; here each must take up a
  // cell.
  PrintText("\x1b[2J\x07", false);
  EXPECT_EQ(screen.Row(1).substr(0, 5), "\x1b[2J\x07");
  EXPECT_EQ(screen.beeps, 0);
}

}  // namespace
}  // namespace morvelin
