#include "platform/posix/terminal_screen.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "console/console.h"
#include "dialogue/driver.h"
#include "gtest/gtest.h"
#include "platform/posix/child_program.h"
#include "platform/posix/files.h"
#include "platform/posix/keyboard.h"
#include "platform/posix/vt.h"
#include "tests/posix/key_names.h"
#include "tests/posix/pseudo_terminal.h"
#include "tests/posix/temp_dir.h"

namespace morvelin {
namespace {

using namespace std::string_literals;

constexpr Attribute kGreyOnBlue = MakeAttribute(7, 1);
constexpr Attribute kGreyOnBlack = MakeAttribute(7, 0);

// What the screen sends after a child, before its cursor query (vt.h), and
// the origin mode it turns off after it.
std::string ModesReset() {
  std::string bytes;
  AppendModesReset(&bytes);
  return bytes;
}
const std::string kOriginModeOff = "\x1b[?6l";
const std::string kQueryAfterChild = ModesReset() + "\x1b[6n" + kOriginModeOff;

// The screen writes into one end of a packet socket, so each write() shows
// up as one packet: a flush must arrive whole in a single one. A socket is
// no terminal, so CR and LF reach it as they are.
class TerminalScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sockets_), 0);
    screen_ = new TerminalScreen(sockets_[0], nullptr);
    EXPECT_EQ(screen_->Pending(), "");  // nothing before the mode switch
    screen_->SwitchMode(80, 25);
    ASSERT_EQ(Take(), "\x1b[0m\x1b[2J\x1b[r\x1b[?25l");
  }
  void TearDown() override {
    delete screen_;
    close(sockets_[0]);
    close(sockets_[1]);
  }
  // What the screen writes on a flush, checked to come as one write.
  std::string Take() {
    screen_->Flush();
    std::string packet(65536, '\0');
    const ssize_t got =
        recv(sockets_[1], &packet[0], packet.size(), MSG_DONTWAIT);
    packet.resize(got > 0 ? static_cast<size_t>(got) : 0);
    EXPECT_EQ(recv(sockets_[1], &packet[0], 1, MSG_DONTWAIT), -1)
        << "more than one write";
    return packet;
  }
  void Put(uint8_t row, uint8_t column, const std::string& glyphs,
           Attribute attribute = kGreyOnBlue) {
    screen_->PutGlyphs(row, column,
                       reinterpret_cast<const uint8_t*>(glyphs.data()),
                       static_cast<uint8_t>(glyphs.size()), attribute);
  }

  int sockets_[2] = {-1, -1};
  TerminalScreen* screen_ = nullptr;
};

TEST_F(TerminalScreenTest, SizeIsKnownOnlyAfterTheModeSwitch) {
  TerminalScreen fresh(sockets_[0], nullptr);
  EXPECT_FALSE(fresh.HasSize(80, 25));
  EXPECT_TRUE(screen_->HasSize(80, 25));
  EXPECT_FALSE(screen_->HasSize(40, 25));
}

TEST_F(TerminalScreenTest, EachMoveTakesItsShortestExactForm) {
  struct Case {
    CursorPosition from;
    CursorPosition to;
    const char* bytes;
  };
  const Case cases[] = {
      {{3, 10}, {3, 10}, ""},
      {{3, 10}, {3, 1}, "\r"},
      {{3, 10}, {3, 11}, "\x1b[C"},
      {{3, 10}, {3, 12}, "\x1b[2C"},
      {{3, 10}, {3, 9}, "\x1b[D"},
      {{3, 10}, {3, 5}, "\x1b[5D"},
      {{3, 2}, {3, 60}, "\x1b[58C"},
      {{3, 10}, {4, 1}, "\r\n"},
      {{24, 80}, {25, 1}, "\r\n"},
      {{3, 10}, {5, 1}, "\r\n\n"},
      {{3, 1}, {4, 1}, "\n"},
      {{3, 1}, {6, 1}, "\n\n\n"},
      {{3, 1}, {9, 1}, "\x1b[9H"},
      {{3, 10}, {4, 10}, "\x1b[B"},
      {{3, 10}, {23, 10}, "\x1b[20B"},
      {{3, 10}, {4, 12}, "\x1b[4;12H"},
      {{12, 70}, {3, 70}, "\x1b[9A"},
      {{12, 70}, {12, 5}, "\x1b[65D"},
      {{12, 75}, {12, 2}, "\r\x1b[C"},
      {{3, 10}, {2, 1}, "\x1b[2H"},
      {{9, 9}, {1, 1}, "\x1b[H"},
      {{9, 9}, {1, 7}, "\x1b[;7H"},
      {{12, 70}, {25, 80}, "\x1b[25;80H"},
  };
  for (const Case& c : cases) {
    screen_->PlaceCursor(c.from);
    Take();
    screen_->PlaceCursor(c.to);
    EXPECT_EQ(Take(), c.bytes)
        << int(c.from.row) << "," << int(c.from.column) << " to "
        << int(c.to.row) << "," << int(c.to.column);
  }
}

TEST_F(TerminalScreenTest, GlyphsGoOutWithTheFewestMovesAndColourChanges) {
  Put(1, 1, "AB");
  Put(1, 3, "C");
  Put(2, 1, "D");
  Put(2, 2, "E", kGreyOnBlack);
  Put(2, 3, "F", MakeAttribute(15, 0));
  EXPECT_EQ(Take(), "\x1b[37;44mABC\r\nD\x1b[40mE\x1b[97mF");
}

TEST_F(TerminalScreenTest, GlyphsAreUtf8AndNeverControlCharacters) {
  Put(5, 1, "\x1b[2J\x07\x0d\x0a\x00\xff\x7f\x82\xb3"s);
  EXPECT_EQ(Take(), "\x1b[5H\x1b[37;44m←[2J•♪◙  ⌂é│");
}

TEST_F(TerminalScreenTest, ColumnEightyNeverLeavesTheCursorToChance) {
  // Filling column 80 leaves a wrap due (or, on a wider terminal, the
  // cursor past it): whatever comes next places the cursor absolutely.
  Put(3, 71, "0123456789");
  Put(3, 80, "X");
  screen_->PlaceCursor({3, 80});
  Put(3, 75, "012345");
  screen_->PlaceCursor({4, 1});
  EXPECT_EQ(Take(),
            "\x1b[3;71H\x1b[37;44m0123456789\x1b[3;80HX\x1b[3;80H"
            "\x1b[5D012345\x1b[4H");
}

TEST_F(TerminalScreenTest, BlankRowsEraseWithinEightyColumns) {
  screen_->BlankRows(5, 7, kGreyOnBlue);
  EXPECT_EQ(Take(), "\x1b[5H\x1b[37;44m\x1b[80X\n\x1b[80X\n\x1b[80X");
}

TEST_F(TerminalScreenTest, ScrollIsARealScrollInTheDefaultBackground) {
  screen_->ScrollUp(5, 25, kGreyOnBlue);
  EXPECT_EQ(Take(), "\x1b[5;25r\x1b[25H\n\x1b[37;44m\x1b[80X");
  // Only the background changes for a scroll and back.
  screen_->ScrollUp(5, 24, kGreyOnBlue);
  EXPECT_EQ(Take(), "\x1b[49m\x1b[5;24r\x1b[24H\n\x1b[44m\x1b[80X");
  // A one-row window only needs its row blanked.
  screen_->ScrollUp(24, 24, kGreyOnBlue);
  EXPECT_EQ(Take(), "\x1b[80X");
}

TEST_F(TerminalScreenTest, ScrollRegionStaysUntilAChildOrTheEnd) {
  // The region stays while the program waits for keys; the next scroll in
  // it needs only its line feed.
  screen_->ScrollUp(5, 25, kGreyOnBlue);
  Take();
  screen_->ScrollUp(5, 25, kGreyOnBlue);
  EXPECT_EQ(Take(), "\x1b[49m\n\x1b[44m\x1b[80X");
  // A child never gets it: it goes before the write does, the cursor kept
  // by DECSC and DECRC around its reset (or placed again where that is
  // shorter).
  screen_->ShowCursor(CursorShape::kNormal);
  EXPECT_EQ(Take(),
            "\x1b"
            "7\x1b[r\x1b"
            "8\x1b[ q\x1b[?25h");
  screen_->HideCursor();
  Take();
  // Setting it again keeps the known cursor by DECSC and DECRC where that
  // is shorter than placing it again.
  screen_->ScrollUp(5, 25, kGreyOnBlue);
  screen_->PlaceCursor({1, 1});
  screen_->Finish();
  EXPECT_EQ(Take(),
            "\x1b[49m\x1b"
            "7\x1b[5;25r\x1b"
            "8\n\x1b[44m\x1b[80X\x1b[H\x1b[r");
}

TEST_F(TerminalScreenTest, ScrollsShareTheirRegion) {
  screen_->ScrollUp(5, 24, kGreyOnBlue);
  Put(24, 1, "ab");
  screen_->ScrollUp(5, 24, kGreyOnBlue);
  screen_->ScrollUp(3, 10, kGreyOnBlue);
  EXPECT_EQ(Take(),
            "\x1b[5;24r\x1b[24H\n\x1b[37;44m\x1b[80Xab"
            "\x1b[49m\r\n\x1b[44m\x1b[80X"
            "\x1b[49m\x1b[3;10r\x1b[10H\n\x1b[44m\x1b[80X");
  // Within a region a line feed moves down only above its bottom margin.
  screen_->ScrollUp(5, 24, kGreyOnBlue);
  screen_->PlaceCursor({22, 9});
  screen_->PlaceCursor({23, 1});
  screen_->PlaceCursor({24, 1});
  screen_->PlaceCursor({24, 5});
  screen_->PlaceCursor({25, 1});
  EXPECT_EQ(Take(),
            "\x1b[49m\x1b[5;24r\x1b[24H\n\x1b[44m\x1b[80X\x1b[22;9H\r\n\n"
            "\x1b[4C\x1b[25H");
  // Nor does a move up or down go past a margin it would stop at: from
  // inside the region to above or below it the cursor is placed.
  screen_->PlaceCursor({6, 3});
  screen_->PlaceCursor({3, 3});
  screen_->PlaceCursor({6, 3});
  screen_->PlaceCursor({25, 3});
  screen_->PlaceCursor({20, 3});
  EXPECT_EQ(Take(), "\x1b[6;3H\x1b[3;3H\x1b[3B\x1b[25;3H\x1b[5A");
  // With the cursor unknown (column 80 filled) it is saved around the
  // reset before a child.
  screen_->ScrollUp(5, 24, kGreyOnBlue);
  Put(24, 71, "0123456789");
  screen_->ShowCursor(CursorShape::kNormal);
  EXPECT_EQ(Take(),
            "\x1b[49m\x1b[24H\n\x1b[44m\x1b[80X\x1b[70C0123456789"
            "\x1b"
            "7\x1b[r\x1b"
            "8\x1b[ q\x1b[?25h");
}

TEST_F(TerminalScreenTest, CursorLookIsSentAtTheEndOfAWriteAndOnlyAsItChanges) {
  struct Step {
    const char* name;
    void (*act)(TerminalScreen*);
    const char* bytes;
  };
  const Step steps[] = {
      {"shown as a block",
       [](TerminalScreen* s) { s->ShowCursor(CursorShape::kBlock); },
       "\x1b[1 q\x1b[?25h"},
      {"the same again",
       [](TerminalScreen* s) { s->ShowCursor(CursorShape::kBlock); }, ""},
      {"hidden and shown within one update",
       [](TerminalScreen* s) {
         s->HideCursor();
         s->PlaceCursor({7, 1});
         s->ShowCursor(CursorShape::kBlock);
       },
       "\x1b[7H"},
      {"underline",
       [](TerminalScreen* s) { s->ShowCursor(CursorShape::kUnderline); },
       "\x1b[3 q"},
      {"hidden", [](TerminalScreen* s) { s->HideCursor(); }, "\x1b[?25l"},
      {"a beep", [](TerminalScreen* s) { s->Beep(); }, "\a"},
      {"shown after a drawing, in the shape it had",
       [](TerminalScreen* s) {
         const uint8_t glyph = 'x';
         s->PutGlyphs(7, 1, &glyph, 1, kGreyOnBlue);
         s->ShowCursor(CursorShape::kUnderline);
       },
       "\x1b[37;44mx\x1b[?25h"},
  };
  for (const Step& step : steps) {
    step.act(screen_);
    EXPECT_EQ(Take(), step.bytes) << step.name;
  }
}

TEST_F(TerminalScreenTest, FlushedSendsNothingMoreAndForgetTakesAllAsUnknown) {
  Put(1, 1, "A");
  screen_->ShowCursor(CursorShape::kUnderline);
  EXPECT_EQ(Take(), "\x1b[37;44mA\x1b[3 q\x1b[?25h");
  screen_->Flush();
  EXPECT_EQ(Take(), "");
  screen_->ForgetTerminal();
  // Margins, position, rendition and cursor look are all set again; the
  // margins first, which homes the cursor.
  Put(1, 2, "B");
  EXPECT_EQ(Take(), "\x1b[r\x1b[C\x1b[;37;44mB\x1b[3 q\x1b[?25h");
  Put(2, 1, "C");
  EXPECT_EQ(Take(), "\r\nC");
}

TEST_F(TerminalScreenTest, FlushSendsWhatIsLeftInOneWrite) {
  Put(1, 1, "A");
  screen_->Flush();
  std::string packet(64, '\0');
  const ssize_t got = recv(sockets_[1], &packet[0], packet.size(), 0);
  ASSERT_GT(got, 0);
  EXPECT_EQ(packet.substr(0, static_cast<size_t>(got)), "\x1b[37;44mA");
}

TEST_F(TerminalScreenTest, WithoutTerminalInputTheCursorIsAssumed) {
  const CursorPosition at = screen_->ReadCursor({7, 9});
  EXPECT_EQ(at.row, 7);
  EXPECT_EQ(at.column, 9);
  // No query sent; the modes and the look are set again.
  EXPECT_EQ(Take(), ModesReset() + kOriginModeOff + "\x1b[?25l");
}

TEST_F(TerminalScreenTest, RepaintDrawsTheKeptCellsAndCursor) {
  screen_->BlankRows(1, 3, kGreyOnBlue);
  Put(1, 1, "AB");
  Put(2, 3, "x", kGreyOnBlack);
  Put(3, 1, "old");
  screen_->ScrollUp(2, 3, kGreyOnBlue);  // "old" moves up to row 2
  Put(3, 78, "end");
  screen_->PlaceCursor({2, 5});
  screen_->ShowCursor(CursorShape::kBlock);
  Take();
  screen_->RequestRepaint();
  // Everything from scratch: rendition, erase, margins; each row's blanks
  // at its end erased, the default-coloured rows left as erased; the
  // cursor where and as it was.
  EXPECT_EQ(Take(),
            "\x1b[0m\x1b[2J\x1b[r\x1b[37;44mAB\x1b[78X\r\nold\x1b[77X\r\n"
            "\x1b[77X\x1b[77Cend\x1b[2;5H\x1b[1 q\x1b[?25h");
  EXPECT_EQ(Take(), "");  // once
}

TEST_F(TerminalScreenTest, RepaintKeepsColourRunsAndWhatWasDrawnMeanwhile) {
  screen_->BlankRows(2, 2, kGreyOnBlue);
  Put(2, 3, "x", kGreyOnBlack);
  screen_->RequestRepaint();
  Put(2, 4, "y", kGreyOnBlack);  // composed before the flush: in the cells
  screen_->PlaceCursor({2, 5});
  EXPECT_EQ(Take(),
            "\x1b[0m\x1b[2J\x1b[r\n\x1b[37;44m  \x1b[40mxy"
            "\x1b[44m\x1b[76X\x1b[?25l");
}

TEST_F(TerminalScreenTest, HeldFlushGoesOutWithTheNextInOneWrite) {
  screen_->ShowCursor(CursorShape::kUnderline);
  Put(1, 1, "a");
  screen_->HoldNextFlush();
  screen_->Flush();
  EXPECT_EQ(screen_->Pending(), "\x1b[37;44ma");
  Put(1, 2, "b");
  screen_->Beep();
  EXPECT_EQ(Take(), "\x1b[37;44mab\a\x1b[3 q\x1b[?25h");
  // A child never waits for the next flush, nor does the end.
  Put(1, 3, "c");
  screen_->HoldNextFlush();
  screen_->ShowCursor(CursorShape::kNormal);
  EXPECT_EQ(Take(), "c\x1b[ q");
  Put(1, 4, "d");
  screen_->HoldNextFlush();
  screen_->Finish();
  std::string packet(64, '\0');
  ASSERT_EQ(recv(sockets_[1], &packet[0], packet.size(), MSG_DONTWAIT), 1);
  EXPECT_EQ(packet[0], 'd');
}

TEST_F(TerminalScreenTest, EditingLineIsTheEditorsCursor) {
  screen_->ShowCursor(CursorShape::kUnderline);
  EXPECT_TRUE(screen_->EditingLine());
  screen_->ShowCursor(CursorShape::kBlock);
  EXPECT_TRUE(screen_->EditingLine());
  screen_->ShowCursor(CursorShape::kNormal);
  EXPECT_FALSE(screen_->EditingLine());
  screen_->HideCursor();
  EXPECT_FALSE(screen_->EditingLine());
}

TEST(TerminalScreenLookTest, CharacterSetsAndTrueColour) {
  struct Case {
    const char* name;
    TerminalLook look;
    const char* bytes;
  };
  const Case cases[] = {
      {"UTF-8, 16 colours",
       {CharacterSet::kUtf8, false},
       "\x1b[37;44m┌─┐é\x1b[40mA\x1b[97m"},
      {"Latin-1",
       {CharacterSet::kLatin1, false},
       "\x1b[37;44m\x1b(0lqk\x1b(B\xE9\x1b[40mA\x1b[97m"},
      {"ASCII",
       {CharacterSet::kAscii, false},
       "\x1b[37;44m\x1b(0lqk?\x1b(B\x1b[40mA\x1b[97m"},
      {"true colour",
       {CharacterSet::kUtf8, true},
       "\x1b[38;2;170;170;170;48;2;0;0;170m┌─┐é\x1b[48;2;0;0;0mA"
       "\x1b[38;2;255;255;255m"},
  };
  for (const Case& c : cases) {
    int sockets[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sockets), 0);
    TerminalScreen screen(sockets[0], nullptr, c.look);
    screen.SwitchMode(80, 25);
    screen.Flush();
    std::string packet(4096, '\0');
    ASSERT_GT(recv(sockets[1], &packet[0], packet.size(), 0), 0);
    const uint8_t box[] = {0xDA, 0xC4, 0xBF, 0x82};
    screen.PutGlyphs(1, 1, box, 4, kGreyOnBlue);
    screen.PutGlyphs(1, 5, box, 0, kGreyOnBlue);
    const uint8_t letter = 'A';
    screen.PutGlyphs(1, 5, &letter, 1, kGreyOnBlack);
    screen.PutGlyphs(1, 6, &letter, 0, MakeAttribute(15, 0));
    screen.PutGlyphs(1, 6, &letter, 1, MakeAttribute(15, 0));
    screen.Flush();
    const ssize_t got = recv(sockets[1], &packet[0], packet.size(), 0);
    ASSERT_GT(got, 0) << c.name;
    EXPECT_EQ(packet.substr(0, static_cast<size_t>(got)),
              std::string(c.bytes) + "A")
        << c.name;
    close(sockets[0]);
    close(sockets[1]);
  }
}

TEST(TerminalScreenScrollTest, ScrollsInTheWindowsColoursWhereTheyFillNoMore) {
  struct Case {
    const char* name;
    unsigned short columns;
    bool background_erase;
    std::string scroll;
    // How the repaint draws row 24 ("x" and blanks) and the blank row 25.
    std::string repainted_rows;
  };
  const std::string blanks_79(79, ' ');
  const std::string blanks_80(80, ' ');
  const Case cases[] = {
      {"exactly 80 columns", 80, true, "\x1b[5;25r\x1b[25H\n",
       "x\x1b[79X\r\n\x1b[80X"},
      {"wider: the new row is painted", 100, true,
       "\x1b[49m\x1b[5;25r\x1b[25H\n\x1b[44m\x1b[80X", "x\x1b[79X\r\n\x1b[80X"},
      // Erasing would leave the default colours: blanks are written.
      {"no back-colour erase", 80, false,
       "\x1b[49m\x1b[5;25r\x1b[25H\n\x1b[44m" + blanks_80,
       "x" + blanks_79 + "\x1b[25H" + blanks_80},
  };
  for (const Case& c : cases) {
    PseudoTerminal terminal;
    ASSERT_TRUE(terminal.ok());
    ASSERT_TRUE(terminal.MakeRaw(c.columns, 30));
    TerminalLook look;
    look.background_erase = c.background_erase;
    TerminalScreen screen(terminal.slave(), nullptr, look);
    screen.SwitchMode(80, 25);
    screen.Flush();
    terminal.Read();
    screen.BlankRows(24, 25, kGreyOnBlue);
    const uint8_t glyph = 'x';
    screen.PutGlyphs(25, 1, &glyph, 1, kGreyOnBlue);
    screen.Flush();
    terminal.Read();
    screen.ScrollUp(5, 25, kGreyOnBlue);
    screen.Flush();
    EXPECT_EQ(terminal.Read(), c.scroll) << c.name;
    // Either way the kept screen has the new row blank in the window's
    // colours: the repaint erases it so.
    screen.RequestRepaint();
    screen.Flush();
    const std::string repaint = terminal.Read();
    EXPECT_NE(repaint.find(c.repainted_rows), std::string::npos)
        << c.name << ": " << repaint;
  }
}

TEST(TerminalScreenScrollTest, TermNamesWithoutBackColourErase) {
  EXPECT_FALSE(ErasesInColour("screen"));
  EXPECT_FALSE(ErasesInColour("screen-256color"));
  EXPECT_TRUE(ErasesInColour("xterm-256color"));
  EXPECT_TRUE(ErasesInColour("tmux-256color"));
  EXPECT_TRUE(ErasesInColour(nullptr));
  EXPECT_TRUE(PromisesTrueColour("truecolor"));
  EXPECT_TRUE(PromisesTrueColour("24bit"));
  EXPECT_FALSE(PromisesTrueColour("yes"));
  EXPECT_FALSE(PromisesTrueColour(nullptr));
}

// On a terminal whose output processing turns CR into LF, or drops a CR in
// the first column, a CR does not move the cursor exactly; the screen looks
// at the settings again whenever it forgets the terminal (after each child,
// which may change them).
TEST(TerminalScreenLineMovesTest, CarriageReturnOnlyWhereTheTerminalPassesIt) {
  PseudoTerminal terminal;
  ASSERT_TRUE(terminal.ok());
  const int slave = terminal.slave();
  termios settings = {};
  ASSERT_EQ(tcgetattr(slave, &settings), 0);
  TerminalScreen screen(slave, nullptr);
  screen.SwitchMode(80, 25);
  struct Case {
    const char* name;
    tcflag_t oflag;
    const char* seen;  // as the terminal gets it
  };
  const Case cases[] = {
      {"no output processing", 0, "\r\n\x1b[;37;44mab\r"},
      {"OPOST", OPOST, "\r\n\x1b[;37;44mab\r"},
      {"OPOST ONLCR", OPOST | ONLCR, "\r\r\n\x1b[;37;44mab\r"},
      {"OPOST OCRNL", OPOST | OCRNL, "\x1b[4H\x1b[;37;44mab\x1b[4H"},
      {"OPOST ONOCR", OPOST | ONOCR, "\x1b[4H\x1b[;37;44mab\x1b[4H"},
      {"OCRNL without OPOST", OCRNL, "\r\n\x1b[;37;44mab\r"},
  };
  for (const Case& c : cases) {
    settings.c_oflag = c.oflag;
    ASSERT_EQ(tcsetattr(slave, TCSANOW, &settings), 0);
    screen.ForgetTerminal();
    screen.PlaceCursor({3, 5});
    screen.Flush();
    ASSERT_FALSE(terminal.Read().empty()) << c.name;
    screen.PlaceCursor({4, 1});
    const uint8_t glyphs[] = {'a', 'b'};
    screen.PutGlyphs(4, 1, glyphs, 2, kGreyOnBlue);
    screen.PlaceCursor({4, 1});
    screen.Flush();
    EXPECT_EQ(terminal.Read(), c.seen) << c.name;
  }
}

// The terminal's input is a pipe. The terminal answers a query the way a
// real one does: only once the query has arrived (the wait hook looks for
// it), after the bytes typed before it.
class CursorQueryTest : public TerminalScreenTest {
 protected:
  void SetUp() override {
    TerminalScreenTest::SetUp();
    ASSERT_EQ(pipe(input_fds_), 0);
    input_ = new TerminalInput(input_fds_[0]);
    delete screen_;
    screen_ = new TerminalScreen(sockets_[0], input_);
    screen_->SwitchMode(80, 25);
    Take();
    current_ = this;
    SetBeforeWaitHook(AnswerOnceAsked);
  }
  void TearDown() override {
    SetBeforeWaitHook(nullptr);
    current_ = nullptr;
    TerminalScreenTest::TearDown();
    delete input_;
    close(input_fds_[0]);
    close(input_fds_[1]);
  }
  // Bytes typed now, before any query.
  void Type(const std::string& bytes) {
    ASSERT_EQ(write(input_fds_[1], bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
  }
  // What the terminal sends once it has the query.
  void Answer(const std::string& bytes) { answer_ = bytes; }
  std::string QueryPacket() {
    std::string packet(64, '\0');
    const ssize_t got = recv(sockets_[1], &packet[0], packet.size(), 0);
    packet.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return packet;
  }

  int input_fds_[2] = {-1, -1};
  TerminalInput* input_ = nullptr;
  std::string answer_;

 private:
  static void AnswerOnceAsked() {
    CursorQueryTest* test = current_;
    if (test == nullptr || test->answer_.empty()) return;
    char peek[64];
    const ssize_t got =
        recv(test->sockets_[1], peek, sizeof peek, MSG_PEEK | MSG_DONTWAIT);
    if (got <= 0 ||
        std::string(peek, static_cast<size_t>(got)).find("\x1b[6n") ==
            std::string::npos) {
      return;
    }
    const std::string answer = test->answer_;
    test->answer_.clear();
    test->Type(answer);
  }
  static CursorQueryTest* current_;
};

CursorQueryTest* CursorQueryTest::current_ = nullptr;

TEST_F(CursorQueryTest, AnswerIsReadAndKeysAroundItStayTypeAhead) {
  Type("ab");
  Answer("c\x1b[12;34R\x1b[A");
  const CursorPosition at = screen_->ReadCursor({1, 1});
  EXPECT_EQ(QueryPacket(), kQueryAfterChild);
  EXPECT_EQ(at.row, 12);
  EXPECT_EQ(at.column, 34);
  TerminalKeyboard keyboard(*input_);
  EXPECT_EQ(KeyName(keyboard.ReadKey()), "a");
  EXPECT_EQ(KeyName(keyboard.ReadKey()), "b");
  EXPECT_EQ(KeyName(keyboard.ReadKey()), "c");
  EXPECT_EQ(KeyName(keyboard.ReadKey()), "{Up}");
  // Origin mode off homed the terminal's cursor after its answer: the first
  // cell drawn is placed, after the margins; the colours and the cursor's
  // look, after a child, are set again from scratch, the hidden cursor by
  // the flush before the keyboard waits.
  Put(12, 34, "x");
  EXPECT_EQ(Take(), "\x1b[r\x1b[12;34H\x1b[;37;44mx");
  EXPECT_EQ(Take(), "\x1b[?25l");
}

TEST_F(CursorQueryTest, KeysShapedLikeTheAnswerTypedBeforeTheQueryStayKeys) {
  // Shift-F3 and Ctrl-F3, typed while the child ran.
  Type("\x1b[1;2R\x1b[1;5R");
  Answer("\x1b[9;7R");
  const CursorPosition at = screen_->ReadCursor({1, 1});
  EXPECT_EQ(at.row, 9);
  EXPECT_EQ(at.column, 7);
  TerminalKeyboard keyboard(*input_);
  EXPECT_EQ(KeyName(keyboard.ReadKey()), "{Other}");
  EXPECT_EQ(KeyName(keyboard.ReadKey()), "{Other}");
  uint8_t byte = 0;
  EXPECT_EQ(input_->ReadByte(0, &byte), TerminalInput::Status::kTimeout);
}

TEST_F(CursorQueryTest, PositionBeyondTheScreenIsClampedToIt) {
  Answer("\x1b[30;100R");
  const CursorPosition at = screen_->ReadCursor({1, 1});
  EXPECT_EQ(at.row, 25);
  EXPECT_EQ(at.column, 80);
}

TEST_F(CursorQueryTest, NoAnswerMeansTheAssumedPositionAndNoMoreQueries) {
  Type("q");
  const CursorPosition at = screen_->ReadCursor({4, 2});
  EXPECT_EQ(at.row, 4);
  EXPECT_EQ(at.column, 2);
  uint8_t byte = 0;
  ASSERT_EQ(input_->ReadByte(0, &byte), TerminalInput::Status::kData);
  EXPECT_EQ(byte, 'q');
  EXPECT_EQ(QueryPacket(), kQueryAfterChild);
  Put(4, 2, "x");  // margins, position and colours unknown after a child
  EXPECT_EQ(Take(), "\x1b[r\x1b[4;2H\x1b[;37;44mx");
  EXPECT_EQ(Take(), "\x1b[?25l");
  // A terminal that did not answer once is not asked again, nor waited for.
  Answer("\x1b[1;1R");
  const CursorPosition next = screen_->ReadCursor({5, 1});
  EXPECT_EQ(next.row, 5);
  EXPECT_EQ(next.column, 1);
  // No query; the modes and the look are set again.
  EXPECT_EQ(Take(), ModesReset() + kOriginModeOff + "\x1b[?25l");
}

// After a child, each piece of what the terminal shows is set again right
// before it matters, from scratch (the cursor too: origin mode off, after
// the query, homes it): whatever the child left (other margins,
// colours, renditions, a cursor hidden or of another shape) never reaches
// what the program draws.
TEST_F(CursorQueryTest, AfterAChildEachPieceOfStateIsSetWhereItFirstMatters) {
  struct Case {
    const char* name;
    const char* answer;
    void (*act)(TerminalScreen*);
    const char* bytes;
  };
  const Case cases[] = {
      {"a line end: no line feed meets a margin the child left", "\x1b[13;1R",
       [](TerminalScreen* s) {
         s->PlaceCursor({14, 1});
       },
       "\x1b[r\x1b[14H"},
      {"a move up: neither", "\x1b[13;1R",
       [](TerminalScreen* s) {
         s->PlaceCursor({12, 1});
       },
       "\x1b[r\x1b[12H"},
      {"a scroll at the window's last row: only the window scrolls, the "
       "cursor placed in its region",
       "\x1b[25;1R", [](TerminalScreen* s) { s->ScrollUp(5, 25, kGreyOnBlue); },
       "\x1b[0m\x1b[5;25r\x1b[25H\n\x1b[37;44m\x1b[80X"},
      {"the first cell drawn: the colours from a reset", "\x1b[12;34R",
       [](TerminalScreen* s) {
         const uint8_t glyph = 'x';
         s->PutGlyphs(12, 34, &glyph, 1, kGreyOnBlue);
       },
       "\x1b[r\x1b[12;34H\x1b[;37;44mx"},
      {"the next child, with no move before it: whole margins for it",
       "\x1b[13;1R",
       [](TerminalScreen* s) {
         s->PlaceCursor({13, 1});
         s->ShowCursor(CursorShape::kNormal);
       },
       "\x1b[r\x1b[13H\x1b[ q\x1b[?25h"},
      {"the line editor's wait: its shape, and shown", "\x1b[14;5R",
       [](TerminalScreen* s) {
         s->PlaceCursor({14, 5});
         s->ShowCursor(CursorShape::kUnderline);
       },
       "\x1b[r\x1b[14;5H\x1b[3 q\x1b[?25h"},
  };
  for (const Case& c : cases) {
    screen_->ShowCursor(CursorShape::kNormal);
    Take();
    Answer(c.answer);
    screen_->ReadCursor({1, 1});
    EXPECT_EQ(QueryPacket(), kQueryAfterChild) << c.name;
    screen_->HideCursor();
    c.act(screen_);
    EXPECT_EQ(Take(), c.bytes) << c.name;
  }
}

// With the keyboard on the terminal, a hidden cursor is hidden only by the
// flush with nothing new to draw, the one the keyboard makes before it
// waits: the cursor hidden after Enter and shown again for the reader
// costs no bytes.
TEST_F(CursorQueryTest, HiddenCursorIsHiddenOnlyForAWait) {
  struct Step {
    const char* name;
    void (*act)(TerminalScreen*);
    const char* bytes;
  };
  const Step steps[] = {
      {"the prompt waits",
       [](TerminalScreen* s) {
         const uint8_t prompt[] = {':', '-', ')', ' '};
         s->PutGlyphs(11, 1, prompt, 4, kGreyOnBlue);
         s->ShowCursor(CursorShape::kUnderline);
       },
       "\x1b[11H\x1b[37;44m:-) \x1b[3 q\x1b[?25h"},
      {"Enter: the echo, the cursor no longer wanted",
       [](TerminalScreen* s) {
         s->HideCursor();
         const uint8_t echo[] = {'(', '-', ':', ' '};
         s->PutGlyphs(12, 1, echo, 4, kGreyOnBlue);
       },
       "\r\n(-: "},
      {"the reader: its shape, shown already",
       [](TerminalScreen* s) {
         s->PlaceCursor({13, 1});
         s->ShowCursor(CursorShape::kNormal);
       },
       "\r\n\x1b[ q"},
      {"drawn while hidden",
       [](TerminalScreen* s) {
         s->HideCursor();
         const uint8_t glyph = 'x';
         s->PutGlyphs(13, 1, &glyph, 1, kGreyOnBlue);
       },
       "x"},
      {"the keyboard's flush before its wait", [](TerminalScreen*) {},
       "\x1b[?25l"},
      {"and again", [](TerminalScreen*) {}, ""},
  };
  for (const Step& step : steps) {
    step.act(screen_);
    EXPECT_EQ(Take(), step.bytes) << step.name;
  }
  // The keyboard's flush that paints the screen again (after a resize, a
  // stop) hides it as well: the repaint leaves its look unknown.
  Put(13, 2, "y");
  EXPECT_EQ(Take(), "y");
  screen_->RequestRepaint();
  const std::string repaint = Take();
  ASSERT_GT(repaint.size(), 6u);
  EXPECT_EQ(repaint.substr(repaint.size() - 6), "\x1b[?25l") << repaint;
}

// The CSI sequences in `out` with a final byte in `finals`, as
// "parameters+final" strings.
std::string SequencesEnding(const std::string& out, const std::string& finals) {
  std::string found;
  for (size_t at = out.find("\x1b["); at != std::string::npos;
       at = out.find("\x1b[", at + 1)) {
    size_t end = at + 2;
    while (end < out.size() && out[end] >= 0x20 && out[end] <= 0x3F) ++end;
    if (end < out.size() && finals.find(out[end]) != std::string::npos) {
      found += out.substr(at + 2, end + 1 - at - 2) + " ";
    }
  }
  return found;
}

TEST(TerminalScreenDialogueTest, WholeRunErasesOnlyInsideTheScreen) {
  TempDir dir;
  WriteFile(dir.Path("input"), "Hello there\n\x1b[2J\ni quit\n");
  const int input = open(dir.Path("input").c_str(), O_RDONLY);
  ASSERT_GE(input, 0);
  const int output =
      open(dir.Path("output").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(output, 0);
  ASSERT_EQ(setenv("COMSPEC", "/bin/true", 1), 0);
  {
    TerminalScreen screen(output, nullptr);
    RedirectedKeyboard keyboard(input);
    PosixFileSystem files;
    ChildProgram interpreter(nullptr);
    Console console(screen, keyboard);
    EXPECT_EQ(RunDialogue(console, files, interpreter), 0);
    screen.Flush();
  }
  ASSERT_EQ(unsetenv("COMSPEC"), 0);
  close(input);
  close(output);
  const std::string out = ReadFile(dir.Path("output"));
  // The only erase of the whole terminal is the mode switch, in default
  // colours; nothing erases to the end of a line or of the screen.
  EXPECT_EQ(SequencesEnding(out, "JK"), "2J ");
  EXPECT_NE(out.find("\x1b[0m\x1b[2J"), std::string::npos);
  // The phrase with an escape sequence in it shows as glyphs.
  EXPECT_NE(out.find("←[2J\r\n"), std::string::npos);
  EXPECT_NE(out.find("(-: J2[←"), std::string::npos);
  // Every control byte belongs to a sequence the screen sends.
  std::string stripped = out;
  for (const std::string& known :
       {ModesReset(), kOriginModeOff, "\x1b[?25l"s, "\x1b[?25h"s, "\x1b[3 q"s,
        "\x1b[1 q"s, "\x1b[ q"s, "\x1b[2J"s, "\x1b[80X"s, "\x1b[r"s,
        "\x1b"
        "7"s,
        "\x1b"
        "8"s}) {
    for (size_t at = stripped.find(known); at != std::string::npos;
         at = stripped.find(known)) {
      stripped.erase(at, known.size());
    }
  }
  for (size_t at = stripped.find("\x1b["); at != std::string::npos;
       at = stripped.find("\x1b[")) {
    size_t end = at + 2;
    while (end < stripped.size() &&
           ((stripped[end] >= '0' && stripped[end] <= '9') ||
            stripped[end] == ';')) {
      ++end;
    }
    ASSERT_LT(end, stripped.size());
    ASSERT_NE(std::string("HCDrm").find(stripped[end]), std::string::npos)
        << stripped.substr(at, end + 1 - at);
    stripped.erase(at, end + 1 - at);
  }
  for (unsigned char c : stripped) {
    if (c == '\n' || c == '\r') continue;  // moves and scrolls
    EXPECT_FALSE(c < 0x20 || c == 0x7F) << "control byte " << int(c);
  }
  EXPECT_FALSE(Exists(dir.Path("MORVELIN.TMP")));
}

}  // namespace
}  // namespace morvelin
