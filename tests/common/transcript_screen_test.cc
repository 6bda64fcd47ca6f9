/*
 * Checks that screen operations addressed by row and column come out as plain text that only grows
 * and is never rewritten. The fixture's tests draw with Put into a screen that writes to a pipe,
 * and Take flushes the screen and returns what is new since the last Take. The later tests run the
 * whole dialogue from an input file to an output file through TranscriptOf and compare the
 * complete text, built from kBox, kWelcome and the lines of the exchange.
 */
#include "platform/common/transcript_screen.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "console/console.h"
#include "dialogue/driver.h"
#include "gtest/gtest.h"
#include "platform/posix/echoed_lines_keyboard.h"
#include "platform/posix/files.h"
#include "platform/posix/keyboard.h"
#include "tests/posix/temp_dir.h"

namespace morvelin {
namespace {

constexpr Attribute kGrey = MakeAttribute(7, 1);

class TranscriptScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(fds_), 0);
    screen_ = new TranscriptScreen(fds_[1]);
  }
  // Also runs when the assertion in SetUp fails; the null screen and the descriptors of -1 are
  // then harmless here. The screen goes first, so its descriptor is still open while it is
  // destroyed.
  void TearDown() override {
    delete screen_;
    close(fds_[0]);
    close(fds_[1]);
  }
  // The glyphs are CP437 bytes, not UTF-8, and their count must fit in 8 bits. Rows and columns
  // count from 1.
  void Put(uint8_t row, uint8_t column, const std::string& glyphs) {
    screen_->PutGlyphs(row, column,
                       reinterpret_cast<const uint8_t*>(glyphs.data()),
                       static_cast<uint8_t>(glyphs.size()), kGrey);
  }
  std::string Take() {
    screen_->Flush();
    std::string out;
    char buffer[4096];
    const int flags = fcntl(fds_[0], F_GETFL);
    // The fixture keeps the write end open, so a blocking read of the emptied pipe would wait
    // forever. Non-blocking, it returns -1 and ends the loop.
    fcntl(fds_[0], F_SETFL, flags | O_NONBLOCK);
    ssize_t got;
    while ((got = read(fds_[0], buffer, sizeof buffer)) > 0) {
      out.append(buffer, static_cast<size_t>(got));
    }
    return out;
  }

  int fds_[2] = {-1, -1};
  TranscriptScreen* screen_ = nullptr;
};

TEST_F(TranscriptScreenTest, FinishEndsAnOpenLineOnce) {
  Put(1, 1, ":-) abc*Break*");
  screen_->Finish();
  EXPECT_EQ(Take(), ":-) abc*Break*\n");
  screen_->Finish();
  EXPECT_EQ(Take(), "");
}

TEST_F(TranscriptScreenTest, RowsFurtherDownEndTheLineAndShowSkippedRows) {
  Put(1, 1, "abc");
  // Two line ends lead from row 1 to row 3, the second standing for the empty row 2, and four
  // blanks fill columns 1 to 4 before the "x".
  Put(3, 5, "x");
  EXPECT_EQ(Take(), "abc\n\n    x");
  screen_->PlaceCursor({4, 1});
  EXPECT_EQ(Take(), "\n");
}

TEST_F(TranscriptScreenTest, ScrollMovesTheCurrentLineUp) {
  // The transcript starts at row 1, so 24 line ends come before row 25. Each scroll then lifts the
  // current line by one: after one, "prompt" is in row 24 and "echo" is one line end away; after
  // two more, "echo" is in row 23 and "next" is two away.
  Put(25, 1, "prompt");
  screen_->ScrollUp(5, 25, kGrey);
  Put(25, 1, "echo");
  screen_->ScrollUp(5, 25, kGrey);
  screen_->ScrollUp(5, 25, kGrey);  // an empty row scrolled in as well
  Put(25, 1, "next");
  EXPECT_EQ(Take(), std::string(24, '\n') + "prompt\necho\n\nnext");
}

TEST_F(TranscriptScreenTest, MovingUpStartsANewLineOnlyAfterContent) {
  Put(9, 1, "last");
  screen_->BlankRows(1, 25, kGrey);
  screen_->PlaceCursor({1, 1});
  screen_->PlaceCursor({1, 1});
  Put(1, 1, "top");
  EXPECT_EQ(Take(), std::string(8, '\n') + "last\ntop");
}

TEST_F(TranscriptScreenTest, UnsentCellsMayChangeSentOnesStay) {
  Put(2, 1, "abc");
  // Nothing has been flushed yet, so the X can still replace the b. Take flushes the row, and from
  // then on only columns after the c can add text.
  Put(2, 2, "X");
  EXPECT_EQ(Take(), "\naXc");
  Put(2, 1, "Z");  // already out: the transcript cannot take it back
  Put(2, 4, "d");
  EXPECT_EQ(Take(), "d");
}

TEST_F(TranscriptScreenTest, NothingButTextEverGoesOut) {
  screen_->SwitchMode(80, 25);
  screen_->ShowCursor(CursorShape::kBlock);
  screen_->HideCursor();
  screen_->Beep();
  screen_->BlankRows(1, 25, kGrey);
  // The bytes are shown as CP437 glyphs, 1Bh as ←, 07h as • and 82h as é, so the escape sequence
  // arrives as visible text.
  Put(1, 1, "\x1b[2J\x07\x82");
  EXPECT_EQ(Take(), "←[2J•é");
  // The position passed in comes back unchanged, although the text was put in row 1.
  const CursorPosition at = screen_->ReadCursor({3, 4});
  EXPECT_EQ(at.row, 3);
  EXPECT_EQ(at.column, 4);
}

// A child that does nothing, so the transcript holds only the program.
class SilentInterpreter : public CommandInterpreter {
 public:
  Failure RunScript(const char*) override {
    ++runs;
    return Failure::kNone;
  }
  int runs = 0;
};

// With `echoed`, the lines come from a terminal that has shown them as they
// were typed, as on a dumb terminal.
std::string TranscriptOf(const std::string& input, bool echoed = false) {
  TempDir dir;
  WriteFile(dir.Path("input"), input);
  const int in = open(dir.Path("input").c_str(), O_RDONLY);
  const int out =
      open(dir.Path("output").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  EXPECT_GE(in, 0);
  EXPECT_GE(out, 0);
  {
    // The inner block destroys the screen and keyboards before their descriptors are closed and
    // the output is read.
    TranscriptScreen screen(out);
    RedirectedKeyboard lines(in);
    EchoedLinesKeyboard echoed_lines(lines, screen);
    // The two keyboard classes do not convert to each other, so both branches are cast to their
    // common base.
    Keyboard& keyboard = echoed ? static_cast<Keyboard&>(echoed_lines)
                                : static_cast<Keyboard&>(lines);
    PosixFileSystem files;
    SilentInterpreter interpreter;
    Console console(screen, keyboard);
    EXPECT_EQ(RunDialogue(console, files, interpreter), 0);
    screen.Finish();
  }
  close(in);
  close(out);
  EXPECT_FALSE(Exists(dir.Path("MORVELIN.TMP")));
  return ReadFile(dir.Path("output"));
}

// Takes a string because "─" is several bytes in UTF-8, which the fill constructor of std::string
// cannot repeat.
std::string Repeat(const std::string& piece, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

// Each row is 80 columns wide: two border glyphs around 78 columns, which in the middle row are 27
// of text and 51 blanks.
const std::string kBox = "┌" + Repeat("─", 78) + "┐\n" +
                         "│  MORVELIN V2.5 * KELDORWAY" + std::string(51, ' ') +
                         "│\n" + "└" + Repeat("─", 78) + "┘\n";
const std::string kWelcome =
    "\n"
    "Welcome to MORVELIN * KELDORWAY.  Please enter a word or phrase that\n"
    "you would like to see, & hear if you have a Sound Blaster, backwards. "
    "That word\n"
    "will then be printed backwards on your screen and read aloud through "
    "your Sound\n"
    "Blaster card if you have one.  Some interesting things to try are "
    "peoples names\n"
    "and very long nonsense words.  When you are completely bored, type "
    "\"I Quit.\"\n";

TEST(TranscriptDialogueTest, PhraseAndQuit) {
  EXPECT_EQ(TranscriptOf("Hello there\ni quit\n"), kBox + kWelcome +
                                                       "\n"
                                                       ":-) Hello there\n"
                                                       "(-: EREHT OLLEH\n"
                                                       "\n"
                                                       ":-) i quit\n" +
                                                       kBox + "\n");
}

TEST(TranscriptDialogueTest, LongPhraseWrapsAndTheEndOfInputIsFatal) {
  const std::string phrase = Repeat("abcdefghij", 9);  // 90 characters
  const std::string reversed = Repeat("JIHGFEDCBA", 9);
  // The prompt takes 4 of the 80 columns, so 76 characters fit beside it and 14 wrap. The reply
  // does not fit after "(-: " and starts on a row of its own, as 80 and 10 characters. The next
  // prompt then meets the end of input.
  EXPECT_EQ(TranscriptOf(phrase + "\n"),
            kBox + kWelcome +
                "\n"
                ":-) " +
                phrase.substr(0, 76) + "\n" + phrase.substr(76) +
                "\n"
                "(-: \n" +
                reversed.substr(0, 80) + "\n" + reversed.substr(80) +
                "\n"
                "\n"
                ":-) \n"
                "Input past end of file in line 0 of module MORVELIN at "
                "address 0D4E:0312\n");
}

// On a terminal that shows typed lines itself, each typed line and the line
// end after it are left out, however long the line and wherever it ends:
// the terminal's echo and the transcript together show every line once.
TEST(TranscriptDialogueTest, LinesTheTerminalShowedAreLeftOut) {
  const std::string wraps = Repeat("abcdefghij", 9);  // 90 characters
  const std::string fills_the_row = Repeat("x", 76);
  const std::string too_long = Repeat("y", 300);
  struct Case {
    std::string typed;
    std::string echo;  // the rows after the prompt
  };
  // A reply of 76 characters just fits beside "(-: " and gets a single line end. The 300 typed
  // characters come back as 255, three rows of 80 and one of 15, so the rest of the line is
  // dropped.
  const Case cases[] = {
      {"Hello there", "(-: EREHT OLLEH\n"},
      {"", "(-: \n"},
      {wraps, "(-: \n" + Repeat("JIHGFEDCBA", 8) + "\n" +
                  Repeat("JIHGFEDCBA", 9).substr(80) + "\n"},
      {fills_the_row, "(-: " + Repeat("X", 76) + "\n"},
      {too_long,
       "(-: \n" + Repeat(Repeat("Y", 80) + "\n", 3) + Repeat("Y", 15) + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.substr(0, 20));
    EXPECT_EQ(TranscriptOf(c.typed + "\ni quit\n", /*echoed=*/true),
              kBox + kWelcome + "\n:-) " + c.echo + "\n:-) " + kBox + "\n");
  }
}

TEST(TranscriptDialogueTest, AnEchoedLineCutOffByTheEndOfInputKeepsTheEnd) {
  // The end of input completes "abc" as if Enter had been typed, and its line end is left out like
  // that of other echoed lines. Nothing was typed at the second prompt, so the line end there is
  // written.
  EXPECT_EQ(TranscriptOf("abc", /*echoed=*/true),
            kBox + kWelcome + "\n:-) (-: CBA\n\n:-) \n" +
                "Input past end of file in line 0 of module MORVELIN at "
                "address 0D4E:0312\n");
}

}  // namespace
}  // namespace morvelin
