// The console screen against the real console: each test draws in a
// screen buffer of its own and reads the cells back.

#include "platform/windows/console_screen.h"

#include <string>

#include "gtest/gtest.h"

namespace morvelin {
namespace {

constexpr Attribute kGreyOnBlue = MakeAttribute(7, 1);
constexpr Attribute kGreyOnBlack = MakeAttribute(7, 0);

// Gives each test a screen buffer filled with '#' in 0x4E, so cells the screen failed to draw
// stand out. The tests hand buffer_ to a ConsoleScreen, call Start and mostly SwitchMode before
// drawing, and read back through the helpers, which count rows and columns from 1.
class ConsoleScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    buffer_ = CreateConsoleScreenBuffer(
        GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
        nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (buffer_ == INVALID_HANDLE_VALUE) {
      // Skipping here keeps the test body from running, but TearDown still runs, which is why it
      // checks the handle before closing it.
      GTEST_SKIP() << "no console to draw in (error " << GetLastError()
                   << "): run the test through tests/windows/wine-pty";
    }
    CONSOLE_SCREEN_BUFFER_INFO info = {};
    ASSERT_TRUE(GetConsoleScreenBufferInfo(buffer_, &info));
    // Both edges of srWindow are inclusive, hence the + 1.
    ASSERT_GE(info.srWindow.Right - info.srWindow.Left + 1, 80);
    ASSERT_GE(info.srWindow.Bottom - info.srWindow.Top + 1, 25);
    // Something to find where the program has not drawn.
    Fill(L'#', 0x4E);
    // New output takes this attribute, not that of the filled cells, so it is set as well to make
    // 0x4E the colours found by Start.
    SetConsoleTextAttribute(buffer_, 0x4E);
  }
  void TearDown() override {
    if (buffer_ != INVALID_HANDLE_VALUE) CloseHandle(buffer_);
  }

  void Fill(wchar_t unit, WORD attribute) {
    CONSOLE_SCREEN_BUFFER_INFO info = {};
    GetConsoleScreenBufferInfo(buffer_, &info);
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * info.dwSize.Y;
    DWORD done = 0;
    FillConsoleOutputCharacterW(buffer_, unit, cells, {0, 0}, &done);
    FillConsoleOutputAttribute(buffer_, attribute, cells, {0, 0}, &done);
  }

  // Row `row` (from 1) of the window, `count` cells from column 1.
  std::wstring Text(int row, int count = 80) {
    std::wstring text;
    for (int column = 1; column <= count; ++column) {
      text += Cell(row, column).Char.UnicodeChar;
    }
    return text;
  }
  CHAR_INFO Cell(int row, int column) {
    CHAR_INFO cell = {};
    // The console counts from 0 and includes both corners, so equal corners name a single cell.
    SMALL_RECT region = {
        static_cast<SHORT>(column - 1), static_cast<SHORT>(row - 1),
        static_cast<SHORT>(column - 1), static_cast<SHORT>(row - 1)};
    EXPECT_TRUE(ReadConsoleOutputW(buffer_, &cell, {1, 1}, {0, 0}, &region));
    return cell;
  }
  // The attribute every cell of the row has, or 0xFFFF when they differ.
  WORD RowAttribute(int row, int count = 80) {
    const WORD first = Cell(row, 1).Attributes;
    for (int column = 2; column <= count; ++column) {
      if (Cell(row, column).Attributes != first) return 0xFFFF;
    }
    return first;
  }
  void Draw(ConsoleScreen& screen, uint8_t row, const char* text,
            Attribute attribute) {
    // The length is passed as a uint8_t, so a text must stay below 256 bytes.
    screen.PutGlyphs(row, 1, reinterpret_cast<const uint8_t*>(text),
                     static_cast<uint8_t>(strlen(text)), attribute);
  }

  HANDLE buffer_ = INVALID_HANDLE_VALUE;
};

TEST_F(ConsoleScreenTest, TheModeSwitchBlanksTheWindowInTheColoursFound) {
  ConsoleScreen screen(buffer_);
  ASSERT_TRUE(screen.Start());
  // False until SwitchMode is called, although SetUp has made sure that the window is at least
  // this large.
  EXPECT_FALSE(screen.HasSize(80, 25));
  screen.SwitchMode(80, 25);
  EXPECT_TRUE(screen.HasSize(80, 25));
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(Text(row), std::wstring(80, L' ')) << row;
    EXPECT_EQ(RowAttribute(row), 0x4E) << row;
  }
}

TEST_F(ConsoleScreenTest, GlyphsBlanksAndAttributesLandInTheirCells) {
  ConsoleScreen screen(buffer_);
  ASSERT_TRUE(screen.Start());
  screen.SwitchMode(80, 25);
  screen.BlankRows(1, 3, kGreyOnBlue);
  const uint8_t box[] = {0xDA, 0xC4, 0xBF, 0x01, 0x00, 0xFF, 0x82};
  // Three glyphs from column 78 end exactly at column 80, the last one; the next check reads them
  // at string offset 77.
  screen.PutGlyphs(2, 78, box, 3, kGreyOnBlue);
  // The other four glyphs go to row 3. Bytes 0x00 and 0xFF both show as blanks, which gives the
  // two spaces between the face and the accented e. Cell 5 keeps the blue from BlankRows, so the
  // new colour stops with the last glyph.
  screen.PutGlyphs(3, 1, box + 3, 4, MakeAttribute(14, 4));
  EXPECT_EQ(Text(2).substr(77), L"\x250C\x2500\x2510");
  EXPECT_EQ(Text(2, 77), std::wstring(77, L' '));
  EXPECT_EQ(RowAttribute(2), 0x17);
  EXPECT_EQ(Text(3, 4), L"\x263A  \x00E9");
  EXPECT_EQ(Cell(3, 1).Attributes, 0x4E);
  EXPECT_EQ(Cell(3, 5).Attributes, 0x17);
  // Nothing past column 80 or below the blanked rows.
  EXPECT_EQ(Text(4), std::wstring(80, L' '));
  EXPECT_EQ(RowAttribute(4), 0x4E);
}

TEST_F(ConsoleScreenTest, ScrollingMovesOnlyTheWindowsRows) {
  ConsoleScreen screen(buffer_);
  ASSERT_TRUE(screen.Start());
  screen.SwitchMode(80, 25);
  screen.BlankRows(1, 25, kGreyOnBlue);
  char line[8];
  for (uint8_t row = 1; row <= 25; ++row) {
    snprintf(line, sizeof line, "row %02u", row);
    Draw(screen, row, line, kGreyOnBlue);
  }
  // Row 5 is lost, rows 6 to 25 move up by one with their colours, and only the freed row 25 takes
  // the attribute passed. Row 4 lies outside the range and stays.
  screen.ScrollUp(5, 25, kGreyOnBlack);
  EXPECT_EQ(Text(4, 6), L"row 04");
  EXPECT_EQ(Text(5, 6), L"row 06");
  EXPECT_EQ(Text(24, 6), L"row 25");
  EXPECT_EQ(Text(25), std::wstring(80, L' '));
  EXPECT_EQ(RowAttribute(25), 0x07);
  EXPECT_EQ(RowAttribute(24), 0x17);
  // A window of one row only blanks it.
  screen.ScrollUp(3, 3, kGreyOnBlack);
  EXPECT_EQ(Text(3), std::wstring(80, L' '));
  EXPECT_EQ(Text(2, 6), L"row 02");
  EXPECT_EQ(Text(4, 6), L"row 04");
}

TEST_F(ConsoleScreenTest, TheCursorIsSetAtFlushAndReadBack) {
  ConsoleScreen screen(buffer_);
  ASSERT_TRUE(screen.Start());
  screen.SwitchMode(80, 25);
  // Row 11, column 5 counted from 1 becomes Y 10, X 4 in the console, which counts from 0.
  screen.PlaceCursor({11, 5});
  screen.ShowCursor(CursorShape::kBlock);
  CONSOLE_SCREEN_BUFFER_INFO info = {};
  screen.Flush();
  ASSERT_TRUE(GetConsoleScreenBufferInfo(buffer_, &info));
  EXPECT_EQ(info.dwCursorPosition.X, 4);
  EXPECT_EQ(info.dwCursorPosition.Y, 10);
  CONSOLE_CURSOR_INFO cursor = {};
  ASSERT_TRUE(GetConsoleCursorInfo(buffer_, &cursor));
  EXPECT_TRUE(cursor.bVisible);
  // The console gives the cursor's size as the percentage of the cell that is filled: 100 for the
  // block, a low value for the underline.
  EXPECT_EQ(cursor.dwSize, 100u);

  screen.ShowCursor(CursorShape::kUnderline);
  screen.Flush();
  ASSERT_TRUE(GetConsoleCursorInfo(buffer_, &cursor));
  EXPECT_TRUE(cursor.bVisible);
  EXPECT_LT(cursor.dwSize, 50u);

  screen.HideCursor();
  screen.Flush();
  ASSERT_TRUE(GetConsoleCursorInfo(buffer_, &cursor));
  EXPECT_FALSE(cursor.bVisible);

  // A child program moves the cursor: the screen reads where it is now.
  SetConsoleCursorPosition(buffer_, {12, 19});
  const CursorPosition now = screen.ReadCursor({11, 5});
  EXPECT_EQ(now.row, 20);
  EXPECT_EQ(now.column, 13);
  // And past the 80 x 25 area it is held at the area's edge.
  SetConsoleCursorPosition(buffer_, {100, 40});
  CONSOLE_SCREEN_BUFFER_INFO moved = {};
  GetConsoleScreenBufferInfo(buffer_, &moved);
  // A buffer too small for this position refuses the move and the cursor stays where it was, so
  // the clamping is checked only if the move took place.
  if (moved.dwCursorPosition.X >= 80 && moved.dwCursorPosition.Y >= 25) {
    const CursorPosition held = screen.ReadCursor({11, 5});
    EXPECT_EQ(held.row, 25);
    EXPECT_EQ(held.column, 80);
  }
}

TEST_F(ConsoleScreenTest, TheEndPutsBackTheLookAndKeepsTheCells) {
  // An unusual size set before Start, so that a restored cursor can be told from one of the
  // screen's own shapes.
  CONSOLE_CURSOR_INFO found = {37, TRUE};
  ASSERT_TRUE(SetConsoleCursorInfo(buffer_, &found));
  {
    // The inner scope destroys the screen before the checks, so the look must hold after both
    // Finish and the destructor.
    ConsoleScreen screen(buffer_);
    ASSERT_TRUE(screen.Start());
    screen.SwitchMode(80, 25);
    screen.BlankRows(1, 25, kGreyOnBlack);
    Draw(screen, 1, "last screen", kGreyOnBlack);
    screen.PlaceCursor({5, 1});
    screen.HideCursor();
    screen.Flush();
    screen.Finish();
  }
  CONSOLE_CURSOR_INFO cursor = {};
  ASSERT_TRUE(GetConsoleCursorInfo(buffer_, &cursor));
  EXPECT_EQ(cursor.dwSize, 37u);
  EXPECT_TRUE(cursor.bVisible);
  CONSOLE_SCREEN_BUFFER_INFO info = {};
  ASSERT_TRUE(GetConsoleScreenBufferInfo(buffer_, &info));
  // The attribute for later output is the one found at the start again, while the cells drawn keep
  // theirs. The cursor is not moved back: it stays at row 5, column 1, where it was last placed.
  EXPECT_EQ(info.wAttributes, 0x4E);
  EXPECT_EQ(info.dwCursorPosition.X, 0);
  EXPECT_EQ(info.dwCursorPosition.Y, 4);
  EXPECT_EQ(Text(1, 11), L"last screen");
  // The end screen's plain colours are in the buffer itself.
  EXPECT_EQ(RowAttribute(1), 0x07);
  EXPECT_EQ(RowAttribute(25), 0x07);
}

TEST_F(ConsoleScreenTest, AChildPrintsInTheColoursLastDrawn) {
  ConsoleScreen screen(buffer_);
  ASSERT_TRUE(screen.Start());
  screen.SwitchMode(80, 25);
  screen.BlankRows(1, 25, kGreyOnBlue);
  screen.PlaceCursor({4, 1});
  screen.Flush();
  DWORD written = 0;
  // WriteConsoleW prints in the buffer's current text attribute and at its cursor, so both must
  // have been set by the end of Flush. Six letters from column 1 leave the cursor at column 7.
  ASSERT_TRUE(WriteConsoleW(buffer_, L"reader", 6, &written, nullptr));
  EXPECT_EQ(Text(4, 6), L"reader");
  EXPECT_EQ(Cell(4, 1).Attributes, 0x17);
  EXPECT_EQ(screen.ReadCursor({4, 1}).column, 7);
}

TEST_F(ConsoleScreenTest, TheWindowSizeIsTheOneFound) {
  // The corners are inclusive: 0 to 59 and 0 to 19 make 60 columns by 20 rows. The window is
  // shrunk before Start so that this is the size the screen finds.
  SMALL_RECT small = {0, 0, 59, 19};
  if (!SetConsoleWindowInfo(buffer_, TRUE, &small)) {
    GTEST_SKIP() << "this console cannot make its window smaller";
  }
  ConsoleScreen screen(buffer_);
  ASSERT_TRUE(screen.Start());
  EXPECT_EQ(screen.WindowColumns(), 60u);
  EXPECT_EQ(screen.WindowRows(), 20u);
}

}  // namespace
}  // namespace morvelin
