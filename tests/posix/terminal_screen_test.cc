#include "platform/posix/terminal_screen.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "console/console.h"
#include "dialogue/driver.h"
#include "gtest/gtest.h"
#include "platform/posix/posix_command_interpreter.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/stream_keyboard.h"
#include "platform/posix/terminal_keyboard.h"
#include "tests/posix/key_names.h"
#include "tests/posix/temp_dir.h"

namespace morvelin {
namespace {

using namespace std::string_literals;

constexpr Attribute kGreyOnBlue = MakeAttribute(7, 1);
constexpr Attribute kGreyOnBlack = MakeAttribute(7, 0);

// The screen writes into one end of a packet socket, so each write() shows
// up as one packet: a flush must arrive whole in a single one.
class TerminalScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sockets_), 0);
    screen_ = new TerminalScreen(sockets_[0], nullptr);
    ASSERT_EQ(Take(), "\x1b[?7l");  // autowrap off first
    screen_->SwitchMode(80, 25);
    ASSERT_EQ(Take(), "\x1b[0m\x1b[2J\x1b[1;1H");
  }
  void TearDown() override {
    delete screen_;
    close(sockets_[0]);
    close(sockets_[1]);
  }
  // What the screen has buffered, after flushing it out as one write.
  std::string Take() {
    const std::string pending = screen_->Pending();
    screen_->Flush();
    if (pending.empty()) return pending;
    std::string packet(65536, '\0');
    const ssize_t got = recv(sockets_[1], &packet[0], packet.size(), 0);
    EXPECT_EQ(got, static_cast<ssize_t>(pending.size())) << "not one write";
    packet.resize(got > 0 ? static_cast<size_t>(got) : 0);
    EXPECT_EQ(packet, pending);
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

TEST_F(TerminalScreenTest, GlyphsGoOutWithTheFewestMovesAndColourChanges) {
  Put(1, 1, "AB");
  Put(1, 3, "C");
  Put(2, 1, "D");
  Put(2, 2, "E", kGreyOnBlack);
  EXPECT_EQ(Take(), "\x1b[37;44mABC\x1b[2;1HD\x1b[37;40mE");
}

TEST_F(TerminalScreenTest, GlyphsAreUtf8AndNeverControlCharacters) {
  Put(5, 1, "\x1b[2J\x07\x0d\x0a\x00\xff\x7f\x82\xb3"s);
  EXPECT_EQ(Take(), "\x1b[5;1H\x1b[37;44m←[2J•♪◙  ⌂é│");
}

TEST_F(TerminalScreenTest, ColumnEightyNeverLeavesTheCursorToChance) {
  Put(3, 71, "0123456789");
  Put(3, 80, "X");  // the same cell again: placed anew
  screen_->PlaceCursor({3, 80});
  EXPECT_EQ(Take(), "\x1b[3;71H\x1b[37;44m0123456789\x1b[3;80HX\x1b[3;80H");
}

TEST_F(TerminalScreenTest, BlankRowsEraseWithinEightyColumns) {
  screen_->BlankRows(2, 4, kGreyOnBlue);
  EXPECT_EQ(Take(),
            "\x1b[2;1H\x1b[37;44m\x1b[80X\x1b[3;1H\x1b[80X\x1b[4;1H\x1b[80X");
}

TEST_F(TerminalScreenTest, ScrollIsARealScrollInDefaultColours) {
  screen_->ScrollUp(5, 25, kGreyOnBlue);
  EXPECT_EQ(Take(),
            "\x1b[0m\x1b[5;25r\x1b[25;1H\n\x1b[r"
            "\x1b[25;1H\x1b[37;44m\x1b[80X");
  // A one-row window only needs its row blanked.
  screen_->ScrollUp(25, 25, kGreyOnBlue);
  EXPECT_EQ(Take(), "\x1b[80X");
}

TEST_F(TerminalScreenTest, CursorShapesBellAndVisibility) {
  screen_->ShowCursor(CursorShape::kBlock);
  screen_->ShowCursor(CursorShape::kUnderline);
  screen_->HideCursor();
  screen_->Beep();
  EXPECT_EQ(Take(), "\x1b[1 q\x1b[?25h\x1b[3 q\x1b[?25h\x1b[?25l\a");
}

TEST_F(TerminalScreenTest, ChildGetsAutowrapAndPositionIsForgottenAfter) {
  Put(1, 1, "A");
  Take();
  screen_->HandOver();
  std::string packet(64, '\0');
  ASSERT_EQ(recv(sockets_[1], &packet[0], packet.size(), 0), 5);
  EXPECT_EQ(packet.substr(0, 5), "\x1b[?7h");
  screen_->TakeBack();
  Put(1, 2, "B");
  EXPECT_EQ(Take(), "\x1b[?7l\x1b[1;2H\x1b[37;44mB");
}

TEST_F(TerminalScreenTest, WithoutTerminalInputTheCursorIsAssumed) {
  const CursorPosition at = screen_->ReadCursor({7, 9});
  EXPECT_EQ(at.row, 7);
  EXPECT_EQ(at.column, 9);
  EXPECT_EQ(Take(), "");  // no query sent
}

// The terminal's input is a pipe the test writes the answer into.
class CursorQueryTest : public TerminalScreenTest {
 protected:
  void SetUp() override {
    TerminalScreenTest::SetUp();
    ASSERT_EQ(pipe(input_fds_), 0);
    input_ = new TerminalInput(input_fds_[0]);
    delete screen_;
    screen_ = new TerminalScreen(sockets_[0], input_);
    Take();
    screen_->SwitchMode(80, 25);
    Take();
  }
  void TearDown() override {
    TerminalScreenTest::TearDown();
    delete input_;
    close(input_fds_[0]);
    close(input_fds_[1]);
  }
  void Answer(const std::string& bytes) {
    ASSERT_EQ(write(input_fds_[1], bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
  }
  std::string QueryPacket() {
    std::string packet(64, '\0');
    const ssize_t got = recv(sockets_[1], &packet[0], packet.size(), 0);
    packet.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return packet;
  }

  int input_fds_[2] = {-1, -1};
  TerminalInput* input_ = nullptr;
};

TEST_F(CursorQueryTest, AnswerIsReadAndKeysAroundItStayTypeAhead) {
  Answer("ab\x1b[12;34R\x1b[A");
  const CursorPosition at = screen_->ReadCursor({1, 1});
  EXPECT_EQ(QueryPacket(), "\x1b[6n");
  EXPECT_EQ(at.row, 12);
  EXPECT_EQ(at.column, 34);
  TerminalKeyboard keyboard(*input_);
  EXPECT_EQ(KeyName(keyboard.ReadKey()), "a");
  EXPECT_EQ(KeyName(keyboard.ReadKey()), "b");
  EXPECT_EQ(KeyName(keyboard.ReadKey()), "{Up}");
  // The terminal's cursor is known now: no move is needed to write there.
  Put(12, 34, "x");
  EXPECT_EQ(Take(), "\x1b[37;44mx");
}

TEST_F(CursorQueryTest, PositionBeyondTheScreenIsClampedToIt) {
  Answer("\x1b[30;100R");
  const CursorPosition at = screen_->ReadCursor({1, 1});
  EXPECT_EQ(at.row, 25);
  EXPECT_EQ(at.column, 80);
}

TEST_F(CursorQueryTest, NoAnswerMeansTheAssumedPositionAndKeepsTheKeys) {
  Answer("q");
  const CursorPosition at = screen_->ReadCursor({4, 2});
  EXPECT_EQ(at.row, 4);
  EXPECT_EQ(at.column, 2);
  uint8_t byte = 0;
  ASSERT_EQ(input_->ReadByte(0, &byte), TerminalInput::Status::kData);
  EXPECT_EQ(byte, 'q');
  EXPECT_EQ(QueryPacket(), "\x1b[6n");
  Put(4, 2, "x");  // position and colours unknown after a child
  EXPECT_EQ(Take(), "\x1b[4;2H\x1b[37;44mx");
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
    StreamKeyboard keyboard(input);
    PosixFileSystem files;
    PosixCommandInterpreter interpreter(nullptr, &screen);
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
  EXPECT_NE(out.find(":-) ←[2J"), std::string::npos);
  EXPECT_NE(out.find("(-: J2[←"), std::string::npos);
  // Every control byte belongs to a sequence the screen sends.
  std::string stripped = out;
  for (const char* known :
       {"\x1b[?7l", "\x1b[?7h", "\x1b[?25l", "\x1b[?25h", "\x1b[3 q",
        "\x1b[1 q", "\x1b[0m", "\x1b[2J", "\x1b[80X", "\x1b[r"}) {
    for (size_t at = stripped.find(known); at != std::string::npos;
         at = stripped.find(known)) {
      stripped.erase(at, std::string(known).size());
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
    ASSERT_NE(std::string("Hrm").find(stripped[end]), std::string::npos)
        << stripped.substr(at, end + 1 - at);
    stripped.erase(at, end + 1 - at);
  }
  for (unsigned char c : stripped) {
    if (c == '\n') continue;  // the line feed of a scroll
    EXPECT_FALSE(c < 0x20 || c == 0x7F) << "control byte " << int(c);
  }
  EXPECT_FALSE(Exists(dir.Path("MORVELIN.TMP")));
}

}  // namespace
}  // namespace morvelin
