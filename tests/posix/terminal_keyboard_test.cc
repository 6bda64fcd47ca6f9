/*
 * Checks how a TerminalKeyboard turns the bytes of a TerminalInput into keys, and how SIGINT
 * becomes a Break key in both this keyboard and StreamKeyboard. The fixture gives the input a
 * pipe's read end; tests play the terminal by writing to the other end or by handing bytes to
 * Keep. The interrupt flag and the before-wait hook belong to no fixture object, so tests that use
 * them must clear or reset them themselves.
 */
#include "platform/posix/terminal_keyboard.h"

#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "gtest/gtest.h"
#include "platform/posix/interrupt_flag.h"
#include "platform/posix/stream_keyboard.h"
#include "tests/posix/key_names.h"

namespace morvelin {
namespace {

// A pipe standing in for the terminal's input.
class TerminalKeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(fds_), 0);
    input_ = new TerminalInput(fds_[0]);
    keyboard_ = new TerminalKeyboard(*input_);
  }
  void TearDown() override {
    // The keyboard was built on *input_, so it goes first.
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
    // The -1 tells TearDown that this end is closed already; a second close could hit a descriptor
    // reused since.
    fds_[1] = -1;
  }
  std::string Next() { return KeyName(keyboard_->ReadKey()); }

  int fds_[2] = {-1, -1};
  TerminalInput* input_ = nullptr;
  TerminalKeyboard* keyboard_ = nullptr;
};

TEST_F(TerminalKeyboardTest, IsTheConsole) {
  EXPECT_TRUE(keyboard_->IsConsole());
}

TEST_F(TerminalKeyboardTest, LoneEscComesAfterTheShortWait) {
  // The pipe stays open with nothing behind the ESC, so only elapsed time can show that no
  // sequence follows.
  Send("\x1b");
  EXPECT_EQ(Next(), "{Esc}");
  Send("a");
  EXPECT_EQ(Next(), "a");
}

TEST_F(TerminalKeyboardTest, SequenceSplitAcrossWritesIsOneKey) {
  std::thread sender([this] {
    Send("\x1b");
    // Each pause must stay shorter than the keyboard's wait after an ESC, or the first byte would
    // come out as {Esc}.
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
  // Here CR and LF arrive together and make one Enter, unlike the LF above, which was sent only
  // after the CR had been read.
  Send("\r\nc");
  EXPECT_EQ(Next(), "{Enter}");
  EXPECT_EQ(Next(), "c");
}

TEST_F(TerminalKeyboardTest, LfKeptAfterACursorQueryIsAnEnter) {
  Send("\r");
  EXPECT_EQ(Next(), "{Enter}");
  // The CR has been read already, so this LF must count as a second Enter although it comes
  // through Keep and not the pipe.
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

// A SIGINT sent to the waiting thread, as `kill -INT` would.
void InterruptSoon(pthread_t waiter) {
  // The delay lets the waiter get into ReadKey first. pthread_kill then aims at that very thread,
  // where a signal to the process could be handled by another one.
  usleep(30 * 1000);
  pthread_kill(waiter, SIGINT);
}

TEST_F(TerminalKeyboardTest, SigintWhileWaitingIsBreak) {
  ASSERT_TRUE(InstallInterruptFlag());
  ClearInterrupt();
  // pthread_self() is evaluated here, in the test's own thread, so the handle names the thread
  // that is about to wait.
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
  // Unhooking first limits this to one wait, so the later read of "x" raises nothing. raise()
  // signals the calling thread, the one about to wait.
  SetBeforeWaitHook(nullptr);
  raise(SIGINT);
}

TEST_F(TerminalKeyboardTest, SigintJustBeforeTheWaitIsBreak) {
  ASSERT_TRUE(InstallInterruptFlag());
  ClearInterrupt();
  SetBeforeWaitHook(RaiseInterruptOnce);
  std::thread later([this] {
    usleep(300 * 1000);
    Send("x");
  });
  EXPECT_EQ(Next(), "{Break}");
  later.join();
  SetBeforeWaitHook(nullptr);
  // The Break must not have used up the key: "x" is still there to be read.
  EXPECT_EQ(Next(), "x");
}

TEST(StreamKeyboardInterruptTest, SigintJustBeforeTheWaitIsBreak) {
  ASSERT_TRUE(InstallInterruptFlag());
  ClearInterrupt();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  StreamKeyboard keyboard(fds[0]);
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

TEST(StreamKeyboardInterruptTest, SigintWhileWaitingIsBreak) {
  ASSERT_TRUE(InstallInterruptFlag());
  ClearInterrupt();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  StreamKeyboard keyboard(fds[0]);
  std::thread interrupter(InterruptSoon, pthread_self());
  EXPECT_EQ(KeyName(keyboard.ReadKey()), "{Break}");
  interrupter.join();
  close(fds[1]);
  close(fds[0]);
}

}  // namespace
}  // namespace morvelin
