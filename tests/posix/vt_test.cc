/*
 * Pins down the exact bytes of the terminal control sequences and the way a cursor report is
 * picked out of typed input. The sequence functions append to a string and are run from one table.
 * The filter is fed byte by byte, then asked for the answer's row and column and for the bytes
 * that were not part of it.
 */
#include "platform/posix/vt.h"

#include <string>

#include "gtest/gtest.h"

namespace morvelin {
namespace {

// SGR for a PC attribute, foreground and background, as the screen sends
// them when both change.
void AppendColours(std::string* out, Attribute attribute) {
  // The low four bits are the foreground, bits 4 to 6 the background; bit 7 is masked off. PC
  // colours have blue as 1 and red as 4, SGR the other way round, so the numbers are mapped:
  // MakeAttribute(9, 6), bright blue on brown, must give 94;43.
  const unsigned parameters[] = {SgrForeground(attribute & 0x0F),
                                 SgrBackground((attribute >> 4) & 0x07)};
  AppendSgr(out, parameters, 2);
}

TEST(VtSequencesTest, ExactBytes) {
  struct Case {
    const char* name;
    // A lambda without captures converts to a plain function pointer, so functions that take only
    // the string, such as AppendBell, stand in the table directly.
    void (*append)(std::string*);
    const char* bytes;
  };
  // Parameters equal to their default of 1 are left out: row 7, column 1 gives ESC [ 7 H, but row
  // 1, column 9 keeps the semicolon, as 9 would otherwise be read as the row. The restore row
  // wraps ESC [ r in ESC 7 and ESC 8, which save and restore the cursor, because resetting the
  // scroll region moves it home. Its literals are split after \x1b since a following 7 or 8 would
  // be taken as another hex digit.
  const Case cases[] = {
      {"CUP", [](std::string* o) { AppendCursorPosition(o, 25, 80); },
       "\x1b[25;80H"},
      {"CUP home", [](std::string* o) { AppendCursorPosition(o, 1, 1); },
       "\x1b[H"},
      {"CUP column 1", [](std::string* o) { AppendCursorPosition(o, 7, 1); },
       "\x1b[7H"},
      {"CUP row 1", [](std::string* o) { AppendCursorPosition(o, 1, 9); },
       "\x1b[;9H"},
      {"CUF by one", [](std::string* o) { AppendCursorForward(o, 1); },
       "\x1b[C"},
      {"CUF", [](std::string* o) { AppendCursorForward(o, 12); }, "\x1b[12C"},
      {"CUB by one", [](std::string* o) { AppendCursorBackward(o, 1); },
       "\x1b[D"},
      {"CUB", [](std::string* o) { AppendCursorBackward(o, 79); }, "\x1b[79D"},
      {"CUD by one", [](std::string* o) { AppendCursorDown(o, 1); }, "\x1b[B"},
      {"CUD", [](std::string* o) { AppendCursorDown(o, 20); }, "\x1b[20B"},
      {"CUU by one", [](std::string* o) { AppendCursorUp(o, 1); }, "\x1b[A"},
      {"CUU", [](std::string* o) { AppendCursorUp(o, 24); }, "\x1b[24A"},
      {"SGR list",
       [](std::string* o) {
         // The reset comes first, as it would undo colours set before it; it is expected as an
         // empty parameter, hence the leading semicolon in ESC [ ; 97 ; 44 m.
         const unsigned parameters[] = {kSgrReset, SgrForeground(15),
                                        SgrBackground(1)};
         AppendSgr(o, parameters, 3);
       },
       "\x1b[;97;44m"},
      {"default background",
       [](std::string* o) { AppendSgr(o, &kSgrDefaultBackground, 1); },
       "\x1b[49m"},
      {"grey on blue",
       [](std::string* o) { AppendColours(o, MakeAttribute(7, 1)); },
       "\x1b[37;44m"},
      {"grey on black",
       [](std::string* o) { AppendColours(o, MakeAttribute(7, 0)); },
       "\x1b[37;40m"},
      {"red on cyan",
       [](std::string* o) { AppendColours(o, MakeAttribute(4, 3)); },
       "\x1b[31;46m"},
      {"brown on magenta",
       [](std::string* o) { AppendColours(o, MakeAttribute(6, 5)); },
       "\x1b[33;45m"},
      {"bright blue on brown",
       [](std::string* o) { AppendColours(o, MakeAttribute(9, 6)); },
       "\x1b[94;43m"},
      {"white on red",
       [](std::string* o) { AppendColours(o, MakeAttribute(15, 4)); },
       "\x1b[97;41m"},
      {"dark grey on green",
       [](std::string* o) { AppendColours(o, MakeAttribute(8, 2)); },
       "\x1b[90;42m"},
      {"default colours", AppendDefaultColours, "\x1b[0m"},
      {"scroll region", [](std::string* o) { AppendScrollRegion(o, 5, 25); },
       "\x1b[5;25r"},
      {"no scroll region", AppendResetScrollRegion, "\x1b[r"},
      {"ECH", [](std::string* o) { AppendEraseCharacters(o, 80); }, "\x1b[80X"},
      {"ED", AppendEraseDisplay, "\x1b[2J"},
      {"show cursor", AppendShowCursor, "\x1b[?25h"},
      {"hide cursor", AppendHideCursor, "\x1b[?25l"},
      {"underline",
       [](std::string* o) { AppendCursorShape(o, CursorShape::kUnderline); },
       "\x1b[3 q"},
      {"block",
       [](std::string* o) { AppendCursorShape(o, CursorShape::kBlock); },
       "\x1b[1 q"},
      {"normal shape", AppendNormalCursorShape, "\x1b[ q"},
      {"DSR", AppendCursorQuery, "\x1b[6n"},
      {"bell", AppendBell, "\a"},
      {"autowrap on", AppendAutowrapOn, "\x1b[?7h"},
      {"modes a reader may leave", AppendModesReset,
       "\x1b[?1047;1;1000;1002;1003;2004l\x1b[4l\x1b(B\x0f"},
      {"origin mode off", AppendOriginModeOff, "\x1b[?6l"},
      {"restore", AppendTerminalRestore,
       "\x1b"
       "7\x1b[r\x1b"
       "8\x1b[0m\x1b[?7h\x1b[ q\x1b[?25h"
       "\x1b[?1047;1;1000;1002;1003;2004l\x1b[4l\x1b(B\x0f"},
  };
  for (const Case& c : cases) {
    // Text already in the string must survive, which shows that the function appends and does not
    // overwrite.
    std::string out = "before";
    c.append(&out);
    EXPECT_EQ(out, std::string("before") + c.bytes) << c.name;
  }
}

// Every case fed one byte at a time: the answer is the first complete
// ESC [ row ; column R, and every other byte is typed, in order.
TEST(CursorReportFilterTest, PicksTheAnswerAndPassesEverythingElse) {
  struct Case {
    const char* name;
    std::string bytes;
    bool found;
    unsigned row, column;
    std::string typed;
    size_t answered_at;  // the byte that completes the answer
  };
  // Sequences that only resemble an answer must come out as typed bytes. In the false start, the
  // second ESC ends the attempt ESC [ 1 ; so those four bytes are typed and the answer runs from
  // index 4 to its R at index 9.
  const Case cases[] = {
      {"alone", "\x1b[12;34R", true, 12, 34, "", 7},
      {"keys before", "ab\x1b[3;1R", true, 3, 1, "ab", 7},
      {"after an arrow key", "\x1b[A\x1b[25;80R", true, 25, 80, "\x1b[A", 10},
      {"after a key with parameters", "\x1b[3~\x1b[7;9R", true, 7, 9, "\x1b[3~",
       9},
      {"a false start", "\x1b[1;\x1b[2;3R", true, 2, 3, "\x1b[1;", 9},
      {"not yet complete", "x\x1b[12;3", false, 0, 0, "x\x1b[12;3", 0},
      {"no column", "\x1b[12R", false, 0, 0, "\x1b[12R", 0},
      {"no row", "\x1b[;5R", false, 0, 0, "\x1b[;5R", 0},
      {"too many digits", "\x1b[123456;1R", false, 0, 0, "\x1b[123456;1R", 0},
      {"nothing", "hello", false, 0, 0, "hello", 0},
  };
  for (const Case& c : cases) {
    CursorReportFilter filter;
    size_t answered_at = 0;
    for (size_t i = 0; i < c.bytes.size(); ++i) {
      // The index counts from 0, so ESC [ 12;34 R is answered at 7, its last byte.
      if (filter.Feed(static_cast<uint8_t>(c.bytes[i]))) answered_at = i;
    }
    // Once input has ended, an unfinished report can no longer become an answer: x ESC [ 12;3 must
    // then be in Typed() whole.
    filter.Finish();
    EXPECT_EQ(filter.Answered(), c.found) << c.name;
    EXPECT_EQ(filter.Typed(), c.typed) << c.name;
    // Without an answer the row, column and index in the table mean nothing and are not compared.
    if (c.found) {
      EXPECT_EQ(answered_at, c.answered_at) << c.name;
      EXPECT_EQ(filter.Row(), c.row) << c.name;
      EXPECT_EQ(filter.Column(), c.column) << c.name;
    }
  }
}

TEST(CursorReportFilterTest, TakesOnlyTheFirstAnswer) {
  CursorReportFilter filter;
  // Two complete reports in a row: if the second replaced the first, the row and column would read
  // 1 and 2.
  const std::string bytes = "\x1b[4;5R\x1b[1;2R";
  for (char byte : bytes) filter.Feed(static_cast<uint8_t>(byte));
  EXPECT_EQ(filter.Row(), 4u);
  EXPECT_EQ(filter.Column(), 5u);
}

}  // namespace
}  // namespace morvelin
