#include "platform/posix/keyboard.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "platform/posix/signals.h"
#include "platform/posix/terminal_screen.h"
#include "tests/posix/key_names.h"
#include "tests/posix/temp_dir.h"

namespace morvelin {
namespace {

using namespace std::string_literals;

// A pipe standing in for the terminal's input.
class TerminalKeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(fds_), 0);
    input_ = new TerminalInput(fds_[0]);
    keyboard_ = new TerminalKeyboard(*input_);
  }
  void TearDown() override {
    delete keyboard_;
    delete input_;
    if (fds_[1] >= 0) close(fds_[1]);
    close(fds_[0]);
  }
  void Send(const std::string& bytes) {
    ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
  }
  void CloseInput() {
    close(fds_[1]);
    fds_[1] = -1;
  }
  std::string Next() { return KeyName(keyboard_->ReadKey()); }

  int fds_[2] = {-1, -1};
  TerminalInput* input_ = nullptr;
  TerminalKeyboard* keyboard_ = nullptr;
};

// The keyboard with the screen it draws for, which writes into a packet
// socket: one packet per write.
class KeyboardWithScreenTest : public TerminalKeyboardTest {
 protected:
  void SetUp() override {
    TerminalKeyboardTest::SetUp();
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sockets_), 0);
    screen_ = new TerminalScreen(sockets_[0], nullptr);
    screen_->SwitchMode(80, 25);
    screen_->Flush();
    Packets();
    delete keyboard_;
    keyboard_ = new TerminalKeyboard(*input_, screen_);
  }
  // The editor's cursor, shown before the test's keys are read.
  void Editing() {
    screen_->ShowCursor(CursorShape::kUnderline);
    screen_->Flush();
    Packets();
  }
  void TearDown() override {
    TerminalKeyboardTest::TearDown();
    keyboard_ = nullptr;
    delete screen_;
    close(sockets_[0]);
    close(sockets_[1]);
  }
  // The writes so far, one string each.
  std::vector<std::string> Packets() {
    std::vector<std::string> packets;
    std::string packet(65536, '\0');
    for (;;) {
      const ssize_t got =
          recv(sockets_[1], &packet[0], packet.size(), MSG_DONTWAIT);
      if (got <= 0) return packets;
      packets.push_back(packet.substr(0, static_cast<size_t>(got)));
    }
  }
  // What the editor does with a typed character: draws it, then flushes
  // before it reads the next key.
  void Echo(Key key, uint8_t column) {
    screen_->PutGlyphs(1, column, &key.byte, 1, MakeAttribute(7, 1));
    screen_->Flush();
  }

  int sockets_[2] = {-1, -1};
  TerminalScreen* screen_ = nullptr;
};

TEST_F(KeyboardWithScreenTest, KeysOfOneReadAreEchoedInOneWrite) {
  Editing();
  Send("abc");
  for (uint8_t column = 1; column <= 3; ++column) {
    Echo(keyboard_->ReadKey(), column);
  }
  const std::vector<std::string> packets = Packets();
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0], "\x1b[37;44mabc");
  Send("d");
  Echo(keyboard_->ReadKey(), 4);
  EXPECT_EQ(Packets(), std::vector<std::string>{"d"});
}

TEST_F(KeyboardWithScreenTest, CtrlLRepaintsWhileALineIsEditedAndIsAKeyElse) {
  Editing();
  Send(
      "\x0c"
      "a");
  EXPECT_EQ(Next(), "a");  // Ctrl-L itself never reaches the editor
  screen_->Flush();
  std::vector<std::string> packets = Packets();
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].rfind("\x1b[0m\x1b[2J", 0), 0u) << packets[0];
  // At the wait after a break the cursor is hidden: Ctrl-L is a key.
  screen_->HideCursor();
  Send("\x0c");
  EXPECT_EQ(Next(), "{Other}");
  screen_->Flush();
  packets = Packets();
  for (const std::string& packet : packets) {
    EXPECT_EQ(packet.find("\x1b[2J"), std::string::npos);
  }
}

TEST_F(TerminalKeyboardTest, IsTheConsole) {
  EXPECT_TRUE(keyboard_->IsConsole());
}

TEST_F(TerminalKeyboardTest, LoneEscComesAfterTheShortWait) {
  Send("\x1b");
  EXPECT_EQ(Next(), "{Esc}");
  Send("a");
  EXPECT_EQ(Next(), "a");
}

TEST_F(TerminalKeyboardTest, SequenceSplitAcrossWritesIsOneKey) {
  std::thread sender([this] {
    Send("\x1b");
    usleep(10 * 1000);
    Send("[");
    usleep(10 * 1000);
    Send("D");
  });
  EXPECT_EQ(Next(), "{Left}");
  sender.join();
}

TEST_F(TerminalKeyboardTest, LfAfterAPauseIsAnEnterOfItsOwn) {
  // The Enter that ends a phrase is CR; one pressed while the reader has
  // the terminal in cooked mode arrives afterwards as LF.
  Send("ab\r");
  EXPECT_EQ(Next(), "a");
  EXPECT_EQ(Next(), "b");
  EXPECT_EQ(Next(), "{Enter}");
  Send("\nx");
  ASSERT_EQ(Next(), "{Enter}");
  EXPECT_EQ(Next(), "x");
  Send("\r\nc");
  EXPECT_EQ(Next(), "{Enter}");
  EXPECT_EQ(Next(), "c");
}

TEST_F(TerminalKeyboardTest, LfKeptAfterACursorQueryIsAnEnter) {
  Send("\r");
  EXPECT_EQ(Next(), "{Enter}");
  input_->Keep("\ny");
  ASSERT_EQ(Next(), "{Enter}");
  EXPECT_EQ(Next(), "y");
}

TEST_F(TerminalKeyboardTest, KeysBeforeTheEndThenEndForever) {
  Send("ab\x1b");
  CloseInput();
  EXPECT_EQ(Next(), "a");
  EXPECT_EQ(Next(), "b");
  EXPECT_EQ(Next(), "{Esc}");
  EXPECT_EQ(Next(), "{EOF}");
  EXPECT_EQ(Next(), "{EOF}");
}

TEST_F(TerminalKeyboardTest, KeptBytesComeFirstAndDropTypeAheadDropsThem) {
  input_->Keep("\x1b[H");
  Send("x");
  EXPECT_EQ(Next(), "{Home}");
  EXPECT_EQ(Next(), "x");
  input_->Keep("lost");
  keyboard_->DropTypeAhead();
  Send("y");
  EXPECT_EQ(Next(), "y");
}

TEST_F(KeyboardWithScreenTest, AResizeGetsThroughOnlyInAWaitAndRepaints) {
  ASSERT_TRUE(InstallInterruptFlag());
  ASSERT_TRUE(InstallResizeFlag());
  TakeTerminalResized();
  Editing();
  // Outside a wait the signal waits: the flag cannot change between a look
  // at it and the wait that follows.
  raise(SIGWINCH);
  EXPECT_FALSE(TakeTerminalResized());
  // The keyboard's wait lets it through, and the screen is painted again
  // before the keyboard waits on.
  std::thread typist([this] {
    usleep(30 * 1000);
    Send("a");
  });
  EXPECT_EQ(Next(), "a");
  typist.join();
  const std::vector<std::string> packets = Packets();
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].rfind("\x1b[0m\x1b[2J", 0), 0u) << packets[0];
}

// A SIGINT sent to the waiting thread, as `kill -INT` would.
void InterruptSoon(pthread_t waiter) {
  usleep(30 * 1000);
  pthread_kill(waiter, SIGINT);
}

TEST_F(TerminalKeyboardTest, SigintWhileWaitingIsBreak) {
  ASSERT_TRUE(InstallInterruptFlag());
  TakeInterrupt();  // one left from an earlier test
  std::thread interrupter(InterruptSoon, pthread_self());
  EXPECT_EQ(Next(), "{Break}");
  interrupter.join();
  Send("z");
  EXPECT_EQ(Next(), "z");
}

// A SIGINT that comes after the keyboard looked at the flag and before it
// waits: raised from inside the wait's start. A key sent a little later
// ends a wait that missed it.
void RaiseInterruptOnce() {
  SetBeforeWaitHook(nullptr);
  raise(SIGINT);
}

TEST_F(TerminalKeyboardTest, SigintJustBeforeTheWaitIsBreak) {
  ASSERT_TRUE(InstallInterruptFlag());
  TakeInterrupt();  // one left from an earlier test
  SetBeforeWaitHook(RaiseInterruptOnce);
  std::thread later([this] {
    usleep(300 * 1000);
    Send("x");
  });
  EXPECT_EQ(Next(), "{Break}");
  later.join();
  SetBeforeWaitHook(nullptr);
  EXPECT_EQ(Next(), "x");
}

TEST(RedirectedKeyboardInterruptTest, SigintJustBeforeTheWaitIsBreak) {
  ASSERT_TRUE(InstallInterruptFlag());
  TakeInterrupt();  // one left from an earlier test
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  RedirectedKeyboard keyboard(fds[0]);
  SetBeforeWaitHook(RaiseInterruptOnce);
  std::thread later([&] {
    usleep(300 * 1000);
    EXPECT_EQ(write(fds[1], "x", 1), 1);
  });
  EXPECT_EQ(KeyName(keyboard.ReadKey()), "{Break}");
  later.join();
  SetBeforeWaitHook(nullptr);
  EXPECT_EQ(KeyName(keyboard.ReadKey()), "x");
  close(fds[1]);
  close(fds[0]);
}

TEST(RedirectedKeyboardInterruptTest, SigintWhileWaitingIsBreak) {
  ASSERT_TRUE(InstallInterruptFlag());
  TakeInterrupt();  // one left from an earlier test
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  RedirectedKeyboard keyboard(fds[0]);
  std::thread interrupter(InterruptSoon, pthread_self());
  EXPECT_EQ(KeyName(keyboard.ReadKey()), "{Break}");
  interrupter.join();
  close(fds[1]);
  close(fds[0]);
}

// The keys a RedirectedKeyboard reads from a file holding `bytes`, up to and
// including the first kEndOfInput; also checks that the end stays.
std::string KeysFromFile(const std::string& bytes) {
  TempDir dir;
  WriteFile(dir.Path("input"), bytes);
  const int fd = open(dir.Path("input").c_str(), O_RDONLY);
  EXPECT_GE(fd, 0);
  RedirectedKeyboard keyboard(fd);
  EXPECT_FALSE(keyboard.IsConsole());
  std::string keys;
  for (int guard = 0; guard < 10000; ++guard) {
    const Key key = keyboard.ReadKey();
    keys += KeyName(key);
    if (key.code == KeyCode::kEndOfInput) break;
  }
  EXPECT_EQ(keyboard.ReadKey().code, KeyCode::kEndOfInput);
  EXPECT_EQ(keyboard.ReadKey().code, KeyCode::kEndOfInput);
  close(fd);
  return keys;
}

TEST(RedirectedKeyboardTest, LinesAndBytes) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string keys;
  };
  const Case cases[] = {
      {"empty input", "", "{EOF}"},
      {"one line", "Hi\n", "Hi{Enter}{EOF}"},
      {"CR LF", "Hi\r\nyo\r\n", "Hi{Enter}yo{Enter}{EOF}"},
      {"last line without a line end", "a\nb", "a{Enter}b{Enter}{EOF}"},
      {"empty lines", "\n\n", "{Enter}{Enter}{EOF}"},
      {"lone CR is a character", "a\rb\n", "a<0D>b{Enter}{EOF}"},
      {"CR at the very end", "a\r", "a<0D>{Enter}{EOF}"},
      {"CR CR LF", "\r\r\n", "<0D>{Enter}{EOF}"},
      {"control bytes are typed literally", "\t\x1b[A\x03\x7f\x00\n"s,
       "<09><1B>[A<03><7F><00>{Enter}{EOF}"},
      {"UTF-8 to CP437", "\xC3\xA9\xE2\x94\x82\xE2\x98\xBA\n",
       "<82><B3><01>{Enter}{EOF}"},
      {"no CP437 form",
       "a\xE2\x82\xAC"
       "b\n",
       "a{Refused}b{Enter}{EOF}"},
      {"invalid UTF-8 is CP437", "\x82\xE9\xFF\n", "<82><E9><FF>{Enter}{EOF}"},
      {"broken UTF-8 before a line end", "\xE2\x94\n", "<E2><94>{Enter}{EOF}"},
      {"broken UTF-8 at the end", "x\xC3", "x<C3>{Enter}{EOF}"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeysFromFile(c.bytes), c.keys) << c.name;
  }
}

TEST(RedirectedKeyboardTest, LineEndAcrossTheReadBlocks) {
  // The CR is the last byte of the first 512-byte read, the LF the first of
  // the next; likewise a UTF-8 character split across the boundary.
  const std::string first(511, 'x');
  EXPECT_EQ(KeysFromFile(first + "\r\n"), first + "{Enter}{EOF}");
  EXPECT_EQ(KeysFromFile(first + "\xC3\xA9\n"), first + "<82>{Enter}{EOF}");
}

TEST(RedirectedKeyboardTest, ReadsAPipeAsItComes) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  RedirectedKeyboard keyboard(fds[0]);
  ASSERT_EQ(write(fds[1], "ab\n", 3), 3);
  EXPECT_EQ(KeyName(keyboard.ReadKey()), "a");
  EXPECT_EQ(KeyName(keyboard.ReadKey()), "b");
  EXPECT_EQ(KeyName(keyboard.ReadKey()), "{Enter}");
  ASSERT_EQ(write(fds[1], "c", 1), 1);
  EXPECT_EQ(KeyName(keyboard.ReadKey()), "c");
  close(fds[1]);
  EXPECT_EQ(KeyName(keyboard.ReadKey()), "{Enter}");
  EXPECT_EQ(KeyName(keyboard.ReadKey()), "{EOF}");
  close(fds[0]);
}

TEST(RedirectedKeyboardTest, NonBlockingInputIsWaitedFor) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK), 0);
  RedirectedKeyboard keyboard(fds[0]);
  std::thread writer([&] {
    usleep(20 * 1000);
    EXPECT_EQ(write(fds[1], "q\n", 2), 2);
    close(fds[1]);
  });
  EXPECT_EQ(KeyName(keyboard.ReadKey()), "q");
  EXPECT_EQ(KeyName(keyboard.ReadKey()), "{Enter}");
  EXPECT_EQ(KeyName(keyboard.ReadKey()), "{EOF}");
  writer.join();
  close(fds[0]);
}

}  // namespace
}  // namespace morvelin
