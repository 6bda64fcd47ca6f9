/*
 * Drives Console::ReadLine with scripted keys against an in-memory screen and checks both the line
 * it returns and what the screen shows. Keys are queued on the fake keyboard first; ReadLine then
 * takes them one by one, and the on_read hook or a purpose-made keyboard looks at the screen at
 * the moment of each read. Expected positions follow from one sum: the prompt fills 4 cells, so
 * index i of the line stands in cell 4 + i of rows 80 cells wide. The later tests repeat the
 * editing in windows of one to four rows, with redirected input, and with the cursor outside the
 * window.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "console/console.h"
#include "tests/unit/fakes.h"

namespace morvelin {
namespace {

// Each test starts with a blue screen and a text window on rows 5 to 25, so tests that start on
// row 11 have room to wrap, while those on row 25 scroll at once.
class LineEditorTest : public ::testing::Test {
 protected:
  LineEditorTest() : console(screen, keyboard) {
    StartBlueScreen(console);
    console.SetTextWindow(5, 25);
  }

  // Moves the cursor to column 1 of `row`.
  void GoToRow(int row) {
    while (console.Cursor().row < row) console.Print("", true);
  }

  // Adds the script behind the keys already queued, so Read("") edits with just what a test typed
  // before. A script without {Enter} runs into the end of input, which several tests rely on.
  LineResult Read(const std::string& script) {
    keyboard.Script(script);
    return console.ReadLine(":-) ", &line);
  }

  // Builds the string from bytes and length, so a byte of any value, a zero included, would
  // survive the comparison.
  std::string Line() const {
    return std::string(reinterpret_cast<const char*>(line.Bytes()),
                       line.Length());
  }

  // The screen and keyboard must stay declared above the console: members are constructed in this
  // order, and the console's constructor is handed both.
  FakeScreen screen;
  ScriptedKeyboard keyboard;
  Console console;
  Text line;
};

struct EditCase {
  const char* name;
  std::string keys;  // Enter is pressed after them
  std::string line;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class EditingKeysTest : public LineEditorTest,
                        public ::testing::WithParamInterface<EditCase> {};

// Every case must pass without a beep, so keys with nothing to do, such as {BS} at the start or
// {Del} at the end, have to be ignored silently.
TEST_P(EditingKeysTest, GiveTheLineAndShowIt) {
  const EditCase& c = GetParam();
  GoToRow(11);
  ASSERT_EQ(Read(c.keys + "{Enter}"), LineResult::kLine);
  EXPECT_EQ(Line(), c.line);
  // What is on the screen is exactly the prompt and the line: no leftovers
  // of erased characters.
  const std::string shown = ":-) " + c.line;
  EXPECT_EQ(screen.Row(11).substr(0, shown.size()), shown);
  // The trimmed row may be shorter than the expected text, because a line such as "  a  " loses
  // its own trailing blanks in the trimming. Being longer would mean that erased characters were
  // left behind.
  EXPECT_EQ(screen.TrimmedRow(11).size() <= shown.size(), true)
      << screen.TrimmedRow(11);
  EXPECT_EQ(screen.beeps, 0);
}

// Each case starts in overwrite mode with the cursor at index 0. In "abc{Home}{Ins}X{Ins}Y", X is
// inserted to give Xabc with the cursor on a, and Y then overwrites that a, giving XYbc. Tab types
// blanks up to the next multiple of 8: from index 3 that is five blanks, and from index 8 it is
// eight.
INSTANTIATE_TEST_SUITE_P(
    LineEditor, EditingKeysTest,
    ::testing::Values(
        EditCase{"Typing", "Hello there", "Hello there"},
        EditCase{"BlanksAreKept", "  a  ", "  a  "},
        EditCase{"OverwriteIsTheStartingMode", "abc{Home}X", "Xbc"},
        EditCase{"InsertMode", "abc{Home}{Ins}X", "Xabc"},
        EditCase{"InsTogglesBackToOverwrite", "abc{Home}{Ins}X{Ins}Y", "XYbc"},
        EditCase{"BackspaceAtTheEnd", "abc{BS}", "ab"},
        EditCase{"BackspaceInTheMiddlePullsTheRestLeft", "abc{Left}{BS}", "ac"},
        EditCase{"BackspaceAtTheStartDoesNothing", "{BS}x", "x"},
        EditCase{"DeleteUnderTheCursor", "abc{Home}{Del}", "bc"},
        EditCase{"DeleteAtTheEndDoesNothing", "abc{Del}", "abc"},
        EditCase{"LeftAndRightStopAtTheEnds", "{Left}a{Right}{Right}b", "ab"},
        EditCase{"HomeAndEnd", "bc{Home}{Ins}a{End}d", "abcd"},
        EditCase{"EscErasesTheLine", "abcdef{Esc}de", "de"},
        EditCase{"EscOnAnEmptyLine", "{Esc}", ""},
        EditCase{"TabFromTheStartTypesEightBlanks", "{Tab}x", "        x"},
        EditCase{"TabTypesUpToTheNextMultipleOfEight", "abc{Tab}x",
                 "abc     x"},
        EditCase{"TabOnAMultipleOfEightTypesEight", "abcdefgh{Tab}|",
                 "abcdefgh        |"},
        EditCase{"TabOverwritesInOverwriteMode", "abcdefghij{Home}{Tab}",
                 "        ij"},
        EditCase{"TabInsertsInInsertMode", "ab{Home}{Ins}{Tab}", "        ab"},
        EditCase{"OtherKeysAreIgnored", "a{Other}b", "ab"},
        EditCase{"NothingTyped", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LineEditorTest, The256thCharacterBeepsAndIsRefused) {
  GoToRow(11);
  // A line holds 255 characters, so of the 256 typed exactly one is refused, and the beep count
  // below matches it.
  ASSERT_EQ(Read(Repeat('a', 256) + "{Enter}"), LineResult::kLine);
  EXPECT_EQ(Line(), Repeat('a', 255));
  EXPECT_EQ(screen.beeps, 1);
}

TEST_F(LineEditorTest, AFullLineRefusesInsertAndTabButOverwrites) {
  GoToRow(11);
  // From index 250 the next multiple of 8 is 256, so Tab wants six blanks. Five fit, and the sixth
  // is refused.
  ASSERT_EQ(Read(Repeat('a', 250) + "{Tab}{Home}Z{Ins}Y{Enter}"),
            LineResult::kLine);
  // 250 + Tab reaches 255 and beeps once; Z overwrites; Y cannot be inserted.
  EXPECT_EQ(Line(), "Z" + Repeat('a', 249) + Repeat(' ', 5));
  EXPECT_EQ(screen.beeps, 2);
}

TEST_F(LineEditorTest, ACharacterWithNoCodeBeepsAndIsNotTyped) {
  GoToRow(11);
  // The refused key must leave the cursor alone too, so that b lands directly after a.
  ASSERT_EQ(Read("a{Refused}b{Enter}"), LineResult::kLine);
  EXPECT_EQ(Line(), "ab");
  EXPECT_EQ(screen.beeps, 1);
}

TEST_F(LineEditorTest, ALongLineWrapsAndIsEditedAcrossRows) {
  GoToRow(11);
  // With the 4 cells of the prompt, these 76 characters end exactly in column 80. B is the last
  // glyph of row 11 and C the first of row 12.
  const std::string head = Repeat('a', 75) + "B";
  const std::string tail = "C" + Repeat('d', 23);
  ASSERT_EQ(Read(head + tail + "{Home}{Del}{Enter}"), LineResult::kLine);
  EXPECT_EQ(Line(), head.substr(1) + tail);
  // Deleting the first character pulls everything one cell left across the row border: C moves
  // from column 1 of row 12 to column 80 of row 11, and the 23 d's close up behind it.
  EXPECT_EQ(screen.Row(11), ":-) " + head.substr(1) + "C");
  EXPECT_EQ(screen.TrimmedRow(12), Repeat('d', 23));
  EXPECT_EQ(screen.TrimmedRow(13), "");
}

TEST_F(LineEditorTest, UpAndDownMoveARowWithinTheLine) {
  // Each case types `length` times 'a', then the keys, and expects the
  // characters typed among the keys at these indexes of the line.
  const struct {
    const char* name;
    int length;
    std::string keys;
    // Pairs of an index in the finished line and the character expected there. An index equal to
    // the length means the character was appended.
    std::vector<std::pair<int, char>> placed;
  } cases[] = {
      // Down from index 82 would pass the end, so Z lands at index 82.
      {"rows within the line",
       90,
       "{Home}{Down}X{Up}Y{Down}{Down}Z",
       {{80, 'X'}, {1, 'Y'}, {82, 'Z'}}},
      // Index 80 is a whole row from the start: Up reaches index 0.
      {"up from exactly one row in", 85, "{Home}{Down}{Up}X", {{0, 'X'}}},
      // The end exactly one row below: Down reaches it.
      {"down to exactly the end", 160, "{Home}{Down}{Down}X", {{160, 'X'}}},
  };
  // Up and Down move by 80 indexes. In the first case Down goes from 0 to 80, X moves on to 81, Up
  // gives 1, Y moves on to 2, and Down gives 82. A further Down would need index 162 in a line of
  // 90, so it leaves the cursor where it is.
  GoToRow(11);
  for (const auto& c : cases) {
    Text typed;
    keyboard.Script(Repeat('a', c.length) + c.keys + "{Enter}");
    ASSERT_EQ(console.ReadLine(":-) ", &typed), LineResult::kLine) << c.name;
    std::string expected = Repeat('a', c.length);
    for (const auto& [index, character] : c.placed) {
      // Writing at expected[c.length] would not lengthen the string, so a character typed at the
      // very end has to be appended.
      if (index == c.length) {
        expected.push_back(character);
      } else {
        expected[index] = character;
      }
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(typed.Bytes()),
                          typed.Length()),
              expected)
        << c.name;
  }
}

TEST_F(LineEditorTest, AfterEnterOutputResumesBelowTheLinesLastRow) {
  GoToRow(11);
  // The prompt and 100 characters take 104 cells, rows 11 and 12. {Home} leaves the cursor on row
  // 11, so resuming one row below the cursor would overwrite the line's second row.
  ASSERT_EQ(Read(Repeat('a', 100) + "{Home}{Enter}"), LineResult::kLine);
  EXPECT_EQ(console.Cursor().row, 13);
  EXPECT_EQ(console.Cursor().column, 1);
}

TEST_F(LineEditorTest, ALineEndingInColumn80LeavesNoBlankRow) {
  GoToRow(11);
  // 4 + 76 is exactly 80 cells. The cursor has already wrapped to row 12 when Enter arrives, and
  // Enter must not move it down once more.
  ASSERT_EQ(Read(Repeat('a', 76) + "{Enter}"), LineResult::kLine);
  EXPECT_EQ(console.Cursor().row, 12);
  console.Print("next", false);
  EXPECT_EQ(screen.TrimmedRow(12), "next");
}

TEST_F(LineEditorTest, ALineReachingTheLastRowScrollsTheWindow) {
  GoToRow(25);
  console.Print("above", true);  // scrolls: "above" on 24, prompt on 25
  // The 104 cells need a second row, which scrolls the window once, and Enter scrolls it again.
  // That takes "above" from row 24 to row 22 and leaves row 25 empty.
  ASSERT_EQ(Read(Repeat('q', 100) + "{Enter}"), LineResult::kLine);
  EXPECT_EQ(screen.TrimmedRow(22), "above");
  EXPECT_EQ(screen.Row(23), ":-) " + Repeat('q', 76));
  EXPECT_EQ(screen.TrimmedRow(24), Repeat('q', 24));
  EXPECT_EQ(screen.TrimmedRow(25), "");
  EXPECT_EQ(console.Cursor().row, 25);
}

TEST_F(LineEditorTest, BreakPrintsAfterTheTypedText) {
  GoToRow(11);
  // {Home} puts the cursor on a, so this fails if *Break* is printed at the cursor instead of
  // behind the line.
  ASSERT_EQ(Read("abc{Home}{Break}"), LineResult::kBreak);
  EXPECT_EQ(screen.TrimmedRow(11), ":-) abc*Break*");
}

TEST_F(LineEditorTest, BreakThatDoesNotFitGoesToTheNextRow) {
  GoToRow(11);
  // The prompt and 70 characters leave 6 cells in the row, one too few for the 7 characters of
  // *Break*, which is moved down whole and not split.
  ASSERT_EQ(Read(Repeat('a', 70) + "{Break}"), LineResult::kBreak);
  EXPECT_EQ(screen.TrimmedRow(12), "*Break*");
}

TEST_F(LineEditorTest, CursorShowsOnlyWhileWaitingAndFollowsTheMode) {
  GoToRow(11);
  EXPECT_FALSE(screen.cursor_visible);
  keyboard.Type("ab");
  Read("");  // ends at the end of input
  EXPECT_FALSE(screen.cursor_visible);

  // Stands in for the keyboard so that the cursor can be checked at the moment a key is awaited;
  // after ReadLine returns it is hidden again. Its three reads give Insert, a character and Enter.
  struct Probe : Keyboard {
    FakeScreen* screen;
    int step = 0;
    std::vector<CursorShape> shapes;
    bool IsConsole() override { return true; }
    void DropTypeAhead() override {}
    Key ReadKey() override {
      EXPECT_TRUE(screen->cursor_visible);
      shapes.push_back(screen->cursor_shape);
      switch (step++) {
        case 0:
          return PlainKey(KeyCode::kInsert);
        case 1:
          return CharacterKey('x');
        default:
          return PlainKey(KeyCode::kEnter);
      }
    }
  } probe;
  // A local class has no access to the fixture's members, so the screen is passed in through a
  // pointer. It must be set before the first read.
  probe.screen = &screen;
  Console probed(screen, probe);
  Text typed;
  ASSERT_EQ(probed.ReadLine(":-) ", &typed), LineResult::kLine);
  // One shape for each read: the underline of overwrite mode first, then the block after Insert,
  // which has to outlast the typing of x.
  EXPECT_EQ(probe.shapes, (std::vector<CursorShape>{CursorShape::kUnderline,
                                                    CursorShape::kBlock,
                                                    CursorShape::kBlock}));
  EXPECT_FALSE(screen.cursor_visible);
}

TEST_F(LineEditorTest, TheCursorIsPlacedAndTheScreenFlushedBeforeEachKey) {
  GoToRow(11);
  struct Probe : Keyboard {
    FakeScreen* screen;
    std::vector<int> columns;
    int flushes_seen = 0;
    bool IsConsole() override { return true; }
    void DropTypeAhead() override {}
    Key ReadKey() override {
      columns.push_back(screen->cursor.column);
      // The flush count must have grown since the previous read, so a key that is echoed but not
      // flushed before the next wait fails here.
      EXPECT_GT(screen->flushes, flushes_seen);
      flushes_seen = screen->flushes;
      // The column is recorded before this test of the size, so reads one and two give z and the
      // third gives Enter.
      return columns.size() < 3 ? CharacterKey('z') : PlainKey(KeyCode::kEnter);
    }
  } probe;
  probe.screen = &screen;
  Console probed(screen, probe);
  probed.Print("", true);
  Text typed;
  probed.ReadLine(":-) ", &typed);
  // The prompt fills columns 1 to 4, so the first key is awaited in column 5, and each z moves the
  // cursor one further.
  EXPECT_EQ(probe.columns, (std::vector<int>{5, 6, 7}));
}

TEST_F(LineEditorTest, RedirectedInputKeepsTheFirst255BytesShownAsTyped) {
  keyboard.console = false;
  GoToRow(11);
  // The 255 bytes kept and the prompt make 259 cells: 76 bytes on row 11, 80 on each of rows 12
  // and 13, and 19 on row 14. The other 45 bytes are dropped without a beep, unlike at the console
  // keyboard.
  ASSERT_EQ(Read(Repeat('r', 300) + "{Enter}"), LineResult::kLine);
  EXPECT_EQ(Line(), Repeat('r', 255));
  EXPECT_EQ(screen.Row(11), ":-) " + Repeat('r', 76));
  EXPECT_EQ(screen.Row(12), Repeat('r', 80));
  EXPECT_EQ(screen.Row(13), Repeat('r', 80));
  EXPECT_EQ(screen.TrimmedRow(14), Repeat('r', 19));
  EXPECT_EQ(console.Cursor().row, 15);
  EXPECT_EQ(screen.beeps, 0);
}

TEST_F(LineEditorTest, RedirectedInputIsWaitedForWithThePromptShown) {
  keyboard.console = false;
  keyboard.Line("x");
  int unflushed_reads = 0;
  // No flush count equals -1, so the first read just sets the baseline. Each later read counts as
  // unflushed if no flush came since the one before it.
  int flushes_seen = -1;
  keyboard.on_read = [&] {
    if (screen.flushes == flushes_seen) ++unflushed_reads;
    flushes_seen = screen.flushes;
  };
  Read("");
  EXPECT_EQ(unflushed_reads, 0);
}

TEST_F(LineEditorTest, RedirectedInputTakesEditingBytesLiterally) {
  keyboard.console = false;
  GoToRow(11);
  // Typed as raw bytes, since {Tab} and {Esc} in a script would press keys. Redirected input must
  // store 9 and 27 in the line instead of filling with blanks or erasing it.
  keyboard.Type("a\tb\x1b");
  ASSERT_EQ(Read("{Enter}"), LineResult::kLine);
  EXPECT_EQ(Line(), "a\tb\x1b");
}

// Input that stops in the middle of the window's last row, long enough to
// wrap or not: the fatal end that follows must still be on the screen.
class InputEndingMidLineTest : public LineEditorTest,
                               public ::testing::WithParamInterface<int> {
 protected:
  // Where the fatal report stands: 0 if it is not on the screen.
  int ReportRow() const {
    // The report is 72 characters long and fits in one row, so comparing whole trimmed rows finds
    // it only when it stands alone and unbroken.
    for (int row = 1; row <= 25; ++row) {
      if (screen.TrimmedRow(row) == kReport) return row;
    }
    return 0;
  }

  const std::string kReport =
      "Input past end of file in line 0 of module MORVELIN at address "
      "0D4E:0312";
};

TEST_P(InputEndingMidLineTest, RedirectedInputTakesTheLastLineAsALine) {
  const int length = GetParam();
  const int kept = length < 255 ? length : 255;
  keyboard.console = false;
  GoToRow(25);
  keyboard.Type(Repeat('m', length));
  // No Enter was queued. Redirected input that stops after some bytes still yields them as a line,
  // and the end of input is reported by the next read.
  ASSERT_EQ(Read(""), LineResult::kLine);
  EXPECT_EQ(Line(), Repeat('m', kept));
  EXPECT_EQ(console.Cursor().row, 25);
  EXPECT_EQ(console.Cursor().column, 1);
  ASSERT_EQ(Read(""), LineResult::kInputEnded);
  console.FatalEnd(Failure::kInputPastEndOfFile, FailureSite::kReadLine);

  // Bottom up: the report, the second prompt, then the line as it was shown.
  EXPECT_EQ(ReportRow(), 24);
  EXPECT_EQ(screen.TrimmedRow(25), "");
  EXPECT_EQ(screen.TrimmedRow(23), ":-)");
  // Rounds the cells up to whole rows: 76 kept characters make 80 cells and one row, 77 make 81
  // cells and two rows, and 255 make 259 cells and four rows.
  const int line_rows = (4 + kept + 79) / 80;
  std::string shown;
  for (int row = 23 - line_rows; row < 23; ++row) shown += screen.Row(row);
  EXPECT_EQ(shown.substr(0, 4 + kept), ":-) " + Repeat('m', kept));
  EXPECT_EQ(console.Cursor().row, 25);
  EXPECT_EQ(screen.cursor.row, 25);
}

TEST_P(InputEndingMidLineTest, TheKeyboardEndingMidLineKeepsTheCursorOnScreen) {
  const int length = GetParam();
  GoToRow(25);
  keyboard.Type(Repeat('k', length));
  // At the console keyboard an end of input in mid-line ends the read at once, where redirected
  // input would first hand over the partial line.
  ASSERT_EQ(Read(""), LineResult::kInputEnded);
  EXPECT_LE(console.Cursor().row, 25);
  console.FatalEnd(Failure::kInputPastEndOfFile, FailureSite::kReadLine);
  EXPECT_NE(ReportRow(), 0);
  EXPECT_LE(console.Cursor().row, 25);
  EXPECT_LE(screen.cursor.row, 25);
}

// The lengths lie around the row borders: with the prompt, 76 fills one row exactly and 156 fills
// two, while 77 and 157 spill one cell further. 255 is the longest line, and 300 goes beyond it.
INSTANTIATE_TEST_SUITE_P(LineEditor, InputEndingMidLineTest,
                         ::testing::Values(1, 75, 76, 77, 78, 79, 80, 156, 157,
                                           255, 300),
                         [](const auto& info) {
                           return "Length" + std::to_string(info.param);
                         });

// Letters in a run that never repeats within a row, so that a row drawn in
// the wrong place shows.
std::string Letters(int count) {
  std::string letters;
  for (int i = 0; i < count; ++i) {
    // Adding 32 turns a capital into its small letter: index 25 gives Z, 26 gives a, and 52 gives
    // A again. Cells one row apart are 28 places apart in this cycle of 52, so neighbouring rows
    // of letters differ in every column.
    letters += static_cast<char>('A' + i % 26 + (i / 26 % 2) * 32);
  }
  return letters;
}

struct ShortWindowCase {
  const char* name;
  std::string keys;  // Enter is pressed after them
  std::string line;
  int cursor;  // where the cursor stands in the line before Enter
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ShortWindowCase& c, std::ostream* os) { *os << c.name; }

class ShortWindowTest
    : public ::testing::TestWithParam<std::tuple<int, ShortWindowCase>> {};

// Windows of one to four rows at the top, in the middle and at the bottom of
// the screen, each edited with a line of several rows.
TEST_P(ShortWindowTest, TheCursorStaysInTheWindowAndItsRowIsShown) {
  const int height = std::get<0>(GetParam());
  const ShortWindowCase& c = std::get<1>(GetParam());
  // The last position ends on row 25 whatever the height: a height of 4 starts at row 22, a height
  // of 1 at row 25.
  for (int top : {1, 12, 26 - height}) {
    SCOPED_TRACE("window rows " + std::to_string(top) + " to " +
                 std::to_string(top + height - 1));
    const int bottom = top + height - 1;
    FakeScreen screen;
    ScriptedKeyboard keyboard;
    Console console(screen, keyboard);
    StartBlueScreen(console);
    // Marks the rows next to the window, which the editor must not touch.
    const uint8_t mark[] = {'#', '#'};
    if (top > 1) screen.PutGlyphs(top - 1, 1, mark, 2, 0x17);
    if (bottom < 25) screen.PutGlyphs(bottom + 1, 1, mark, 2, 0x17);
    ASSERT_EQ(console.SetTextWindow(top, bottom), Failure::kNone);

    keyboard.Script(c.keys + "{Enter}");
    int cursor_outside = 0;
    FakeScreen before_enter;
    keyboard.on_read = [&] {
      if (screen.cursor.row < top || screen.cursor.row > bottom) {
        ++cursor_outside;
      }
      // The hook runs before the key is taken, so a single key left means that Enter is still to
      // come. The copy keeps the screen as the user would see it then, before Enter moves the
      // cursor or scrolls.
      if (keyboard.keys.size() == 1) before_enter = screen;
    };
    Text line;
    ASSERT_EQ(console.ReadLine(":-) ", &line), LineResult::kLine);
    EXPECT_EQ(
        std::string(reinterpret_cast<const char*>(line.Bytes()), line.Length()),
        c.line);
    EXPECT_EQ(cursor_outside, 0);

    // The cursor's row shows its part of the prompt and the line.
    const std::string cells = ":-) " + c.line + Repeat(' ', 80);
    // For a cursor at index 200 the cell is 204: column 45 of the row that begins at cell 160. The
    // 80 blanks added to the cells let substr return a full row even at the line's end.
    const int cell = 4 + c.cursor;
    EXPECT_EQ(before_enter.cursor.column, cell % 80 + 1);
    EXPECT_EQ(before_enter.Row(before_enter.cursor.row),
              cells.substr(cell / 80 * 80, 80));

    // Output goes on inside the window, right below the line.
    EXPECT_GE(console.Cursor().row, top);
    EXPECT_LE(console.Cursor().row, bottom);
    EXPECT_EQ(console.Cursor().column, 1);
    console.Print("after", false);
    EXPECT_EQ(screen.TrimmedRow(console.Cursor().row), "after");
    // The last filled cell is 3 + size, counted from 0. For 236 characters that is 239, in the row
    // that starts at 160; using 4 + size would select the blank row after it.
    const std::string last_row =
        cells.substr((3 + c.line.size()) / 80 * 80, 80);
    // In a window of one row the line end scrolls the line out of sight, so there is no row above
    // the cursor to compare.
    if (console.Cursor().row > top) {
      EXPECT_EQ(screen.Row(console.Cursor().row - 1), last_row);
    }
    if (top > 1) {
      EXPECT_EQ(screen.TrimmedRow(top - 1), "##");
    }
    if (bottom < 25) {
      EXPECT_EQ(screen.TrimmedRow(bottom + 1), "##");
    }
  }
}

// Together with the prompt this makes 204 cells, two full rows and 44 cells of a third, so windows
// of one or two rows cannot show it whole.
const std::string k200 = Letters(200);

// In UpAndDown the cursor goes from 200 up to 120 and 40, Y moves it on to 41, Down gives 121, and
// Z ends at 122. In BackspaceAcrossRows seven of 80 letters go, taking the text from 84 cells back
// over the row border to 77, and the plus sign ends at 74. The insert case grows from 154 to 164
// cells and so needs a third row.
INSTANTIATE_TEST_SUITE_P(
    LineEditor, ShortWindowTest,
    ::testing::Combine(
        ::testing::Values(1, 2, 3, 4),
        ::testing::Values(
            ShortWindowCase{"TypingALongLine", k200, k200, 200},
            ShortWindowCase{"HomeGoesBackToThePromptsRow", k200 + "{Home}Z",
                            "Z" + k200.substr(1), 1},
            ShortWindowCase{"EndAfterHome", k200 + "{Home}{End}!", k200 + "!",
                            201},
            ShortWindowCase{"UpAndDown", k200 + "{Up}{Up}Y{Down}Z",
                            k200.substr(0, 40) + "Y" + k200.substr(41, 80) +
                                "Z" + k200.substr(122),
                            122},
            ShortWindowCase{"BackspaceAcrossRows",
                            Letters(80) + "{BS}{BS}{BS}{BS}{BS}{BS}{BS}+",
                            Letters(73) + "+", 74},
            ShortWindowCase{"DeleteAcrossRowsFromTheStart",
                            k200 + "{Home}{Del}{Del}", k200.substr(2), 0},
            ShortWindowCase{
                "InsertPushesTheLineOntoANewRow",
                Letters(150) + "{Home}{Right}{Ins}abcdefghij",
                "A" + std::string("abcdefghij") + Letters(150).substr(1), 11},
            ShortWindowCase{"EscErasesALongLine", k200 + "{Esc}short", "short",
                            5},
            ShortWindowCase{"AFullLine", Letters(256), Letters(255), 255},
            ShortWindowCase{"AFullLineEndingInColumn80",
                            Letters(236) + "{Home}", Letters(236), 0})),
    [](const auto& info) {
      // The height is part of the name because each case runs once for each height, and test names
      // within a suite must differ.
      return std::string(std::get<1>(info.param).name) + "InWindowOf" +
             std::to_string(std::get<0>(info.param));
    });

TEST(ShortWindowRedirectedTest, ALongLineIsShownUpToItsEnd) {
  for (int height = 1; height <= 4; ++height) {
    SCOPED_TRACE("window of " + std::to_string(height));
    FakeScreen screen;
    ScriptedKeyboard keyboard;
    keyboard.console = false;
    Console console(screen, keyboard);
    StartBlueScreen(console);
    ASSERT_EQ(console.SetTextWindow(1, height), Failure::kNone);
    keyboard.Line(Letters(255));
    Text line;
    ASSERT_EQ(console.ReadLine(":-) ", &line), LineResult::kLine);
    EXPECT_EQ(line.Length(), 255);
    // 259 cells: rows of 80, 80, 80 and 19; the window ends on the last one,
    // then the line end scrolls it.
    const std::string cells = ":-) " + Letters(255);
    for (int row = 1; row < height; ++row) {
      // The final line end scrolls one row out, which leaves the last height - 1 of the line's
      // four rows. With a height of 3, rows 1 and 2 show line rows 2 and 3, counted from 0; with a
      // height of 1 nothing is left to compare.
      const int line_row = 4 - height + row;
      EXPECT_EQ(screen.TrimmedRow(row), cells.substr(line_row * 80, 80))
          << "row " << row;
    }
    EXPECT_EQ(screen.TrimmedRow(height), "");
    EXPECT_EQ(console.Cursor().row, height);
  }
}

// A child program may leave the cursor outside the window; the line is then
// edited in the rows from there to the window's last row (above it) or to
// the screen's last row (below it), without scrolling the window.
TEST(LineOutsideTheWindowTest, IsEditedInItsOwnRows) {
  struct Case {
    int window_top, window_bottom, child_row, first_row, last_row;
  };
  // The three cases are a cursor above the window with 23 rows to use, one below it with only the
  // screen's last row, and one below it with four rows.
  for (const Case& c : {Case{10, 25, 3, 3, 25}, Case{1, 24, 25, 25, 25},
                        Case{5, 20, 22, 22, 25}}) {
    SCOPED_TRACE("cursor left on row " + std::to_string(c.child_row));
    FakeMachine machine;
    FakeScreen& screen = machine.screen;
    StartBlueScreen(machine.console);
    ASSERT_EQ(machine.console.SetTextWindow(c.window_top, c.window_bottom),
              Failure::kNone);
    screen.child_moved_cursor = true;
    screen.cursor_after_child = {static_cast<uint8_t>(c.child_row), 1};
    machine.console.RunChild(machine.interpreter, "READTEMP.BAT");
    // Taken after the child has run, so that only scrolling caused by the editing is compared.
    const int scrolls = screen.scrolls;

    machine.keyboard.Script(Letters(200) + "{Home}{End}{Enter}");
    int cursor_outside = 0;
    machine.keyboard.on_read = [&] {
      if (screen.cursor.row < c.first_row || screen.cursor.row > c.last_row) {
        ++cursor_outside;
      }
    };
    Text line;
    ASSERT_EQ(machine.console.ReadLine(":-) ", &line), LineResult::kLine);
    EXPECT_EQ(line.Length(), 200);
    EXPECT_EQ(cursor_outside, 0);
    const int rows = c.last_row - c.first_row + 1;
    if (rows >= 3) {
      const std::string cells = ":-) " + Letters(200);
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(screen.TrimmedRow(c.first_row + i), cells.substr(i * 80, 80));
      }
      EXPECT_EQ(screen.scrolls, scrolls);
    } else {
      // With a single row only the end of the line can be shown. The third row begins at cell 160,
      // which is index 156 after the prompt's 4 cells.
      EXPECT_EQ(screen.TrimmedRow(c.first_row), Letters(200).substr(156));
    }
    EXPECT_LE(machine.console.Cursor().row, 25);
  }
}

TEST_F(LineEditorTest, TheEndOfInputEndsTheLine) {
  // With nothing typed at all, redirected input reports the end as well and does not return an
  // empty line.
  for (bool console_keyboard : {true, false}) {
    keyboard.console = console_keyboard;
    EXPECT_EQ(Read(""), LineResult::kInputEnded);
  }
}

}  // namespace
}  // namespace morvelin
