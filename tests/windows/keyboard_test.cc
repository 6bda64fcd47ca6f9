// The keyboards against the real console input and real pipes.

#include "platform/windows/keyboard.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/windows/ctrl_handler.h"
#include "tests/posix/key_names.h"

namespace morvelin {
namespace {

// Builds one console input record. The unit is the UTF-16 character, 0 for keys that type none;
// repeats above 1 stand for a held key sent as a single record.
INPUT_RECORD KeyRecord(bool down, WORD virtual_key, wchar_t unit,
                       WORD repeats = 1, DWORD modifiers = 0) {
  INPUT_RECORD record = {};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down;
  record.Event.KeyEvent.wRepeatCount = repeats;
  record.Event.KeyEvent.wVirtualKeyCode = virtual_key;
  record.Event.KeyEvent.uChar.UnicodeChar = unit;
  record.Event.KeyEvent.dwControlKeyState = modifiers;
  return record;
}

// These tests need the real console, and they share its input queue and the Ctrl-C state with the
// whole process, so SetUp empties both before a test.
class ConsoleKeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    input_ = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (!GetConsoleMode(input_, &mode)) {
      // A skip in SetUp also keeps the test body from running, so redirected input gives a skipped
      // test and not a failed one.
      GTEST_SKIP() << "the input is no console: run the test through "
                      "tests/windows/wine-pty";
    }
    ASSERT_TRUE(InstallCtrlHandler());
    ClearCtrlBreak();
    FlushConsoleInputBuffer(input_);
  }

  void Send(const std::vector<INPUT_RECORD>& records) {
    DWORD written = 0;
    ASSERT_TRUE(WriteConsoleInputW(
        input_, records.data(), static_cast<DWORD>(records.size()), &written));
    // The call can succeed with fewer records written, and a later Read would then wait for keys
    // that were not sent.
    ASSERT_EQ(written, records.size());
  }
  // ReadKey waits when nothing is there, so count must be no more than the keys, breaks included,
  // that are on their way.
  std::string Read(ConsoleKeyboard& keyboard, int count) {
    std::string keys;
    for (int i = 0; i < count; ++i) keys += KeyName(keyboard.ReadKey());
    return keys;
  }

  HANDLE input_ = INVALID_HANDLE_VALUE;
};

TEST_F(ConsoleKeyboardTest, RecordsBecomeKeysAndRepeatsRepeat) {
  ConsoleKeyboard keyboard(input_);
  ASSERT_TRUE(keyboard.Start());
  // Seven records give seven keys, but not one for one: the release of H and the press of Shift
  // give none, and X with a count of 3 gives three. U+2500, a box-drawing line, comes out as C4,
  // its byte in code page 437.
  Send({KeyRecord(true, 'H', L'h'), KeyRecord(false, 'H', L'h'),
        KeyRecord(true, VK_SHIFT, 0, 1, SHIFT_PRESSED),
        KeyRecord(true, 'X', L'X', 3, SHIFT_PRESSED),
        KeyRecord(true, VK_HOME, 0, 1, ENHANCED_KEY),
        KeyRecord(true, 0, 0x2500), KeyRecord(true, VK_RETURN, L'\r')});
  EXPECT_EQ(Read(keyboard, 7), "hXXX{Home}<C4>{Enter}");
  keyboard.Finish();
}

TEST_F(ConsoleKeyboardTest, TheEditorsModeWhileReadingTheFoundModeAfter) {
  DWORD found = 0;
  ASSERT_TRUE(GetConsoleMode(input_, &found));
  ConsoleKeyboard keyboard(input_);
  ASSERT_TRUE(keyboard.Start());
  DWORD mode = 0;
  ASSERT_TRUE(GetConsoleMode(input_, &mode));
  EXPECT_EQ(mode & (ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_MOUSE_INPUT |
                    ENABLE_WINDOW_INPUT),
            0u);
  // With processed input on, Ctrl-C arrives as a signal instead of a key, which the Ctrl-C tests
  // below depend on.
  EXPECT_NE(mode & ENABLE_PROCESSED_INPUT, 0u);
  // A child program must find the console as it was before Start; TakeBack then sets the editor's
  // mode again.
  keyboard.HandOver();
  ASSERT_TRUE(GetConsoleMode(input_, &mode));
  // The extended-flags bit is masked on both sides, so a difference in that bit alone does not
  // count.
  EXPECT_EQ(mode & ~ENABLE_EXTENDED_FLAGS, found & ~ENABLE_EXTENDED_FLAGS);
  keyboard.TakeBack();
  ASSERT_TRUE(GetConsoleMode(input_, &mode));
  EXPECT_EQ(mode & ENABLE_LINE_INPUT, 0u);
  keyboard.Finish();
  ASSERT_TRUE(GetConsoleMode(input_, &mode));
  EXPECT_EQ(mode & ~ENABLE_EXTENDED_FLAGS, found & ~ENABLE_EXTENDED_FLAGS);
}

TEST_F(ConsoleKeyboardTest, TypeAheadIsDropped) {
  ConsoleKeyboard keyboard(input_);
  ASSERT_TRUE(keyboard.Start());
  // One b is read out of a record that holds five. The four others are type-ahead as well, and if
  // DropTypeAhead missed them the next key would be b, not z.
  Send({KeyRecord(true, 'A', L'a'), KeyRecord(true, 'B', L'b', 5)});
  EXPECT_EQ(Read(keyboard, 2), "ab");
  keyboard.DropTypeAhead();
  Send({KeyRecord(true, 'Z', L'z')});
  EXPECT_EQ(Read(keyboard, 1), "z");
  keyboard.Finish();
}

TEST_F(ConsoleKeyboardTest, CtrlCIsABreakThatEndsTheWait) {
  ConsoleKeyboard keyboard(input_);
  ASSERT_TRUE(keyboard.Start());
  ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
  // Nothing is typed: only the signal can end this wait.
  EXPECT_EQ(KeyName(keyboard.ReadKey()), "{Break}");
  // ReadKey has used up the signal, so the same Ctrl-C does not count a second time.
  EXPECT_FALSE(TakeCtrlBreak());
  keyboard.Finish();
}

TEST_F(ConsoleKeyboardTest, KeysTypedBeforeCtrlCComeBeforeTheBreak) {
  ConsoleKeyboard keyboard(input_);
  ASSERT_TRUE(keyboard.Start());
  Send({KeyRecord(true, 'A', L'a'), KeyRecord(true, 'B', L'b')});
  ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
  // The signal is handled on a thread of its own: it is surely in before
  // the first key is read.
  for (int i = 0; i < 50 && WaitForSingleObject(CtrlBreakEvent(), 0) != 0;
       ++i) {
    // At most 50 rounds of 10 ms, about half a second, so a lost signal fails the test and does
    // not hang this loop.
    Sleep(10);
  }
  EXPECT_EQ(Read(keyboard, 3), "ab{Break}");
  keyboard.Finish();
}

TEST_F(ConsoleKeyboardTest, CtrlCIsTheChildsWhileOneRuns) {
  SetChildRunning(true);
  ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
  // That nothing happens cannot be waited for, so the handler's thread gets 300 ms to run while
  // the child still counts as running.
  Sleep(300);
  SetChildRunning(false);
  EXPECT_FALSE(TakeCtrlBreak());
}

// A pipe that holds `bytes` and then ends.
HANDLE PipeWith(const std::string& bytes) {
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  // Nobody reads yet while the bytes are written, so they must fit in the pipe's buffer or the
  // write would block.
  if (!CreatePipe(&read_end, &write_end, nullptr, 4096)) return nullptr;
  DWORD written = 0;
  WriteFile(write_end, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
            nullptr);
  // With the last write end closed, the reader gets the bytes and then the end. The read end is
  // left for the caller to close.
  CloseHandle(write_end);
  return read_end;
}

TEST(RedirectedKeyboardTest, LinesAsTheyComeThenTheEnd) {
  ClearCtrlBreak();
  HANDLE pipe = PipeWith("ab\r\nc\xc3\xa9\n\x82last");
  ASSERT_NE(pipe, nullptr);
  RedirectedKeyboard keyboard(pipe);
  EXPECT_FALSE(keyboard.IsConsole());
  std::string keys;
  // The 14 reads go to the second {EOF}, showing that the end repeats. The UTF-8 pair C3 A9
  // becomes the single key 82, while a lone 82 byte, not valid UTF-8, passes through unchanged.
  // The last line has no line end but still gets its {Enter}.
  for (int i = 0; i < 14; ++i) keys += KeyName(keyboard.ReadKey());
  EXPECT_EQ(keys, "ab{Enter}c<82>{Enter}<82>last{Enter}{EOF}{EOF}");
  CloseHandle(pipe);
}

// Leaves the pipe's write end open; the test closes it once this thread is done.
DWORD WINAPI WriteLateLine(void* pipe) {
  Sleep(3000);
  DWORD written = 0;
  WriteFile(static_cast<HANDLE>(pipe), "late\n", 5, &written, nullptr);
  return 0;
}

TEST(RedirectedKeyboardTest, CtrlCEndsTheWaitForAnEmptyPipe) {
  ASSERT_TRUE(InstallCtrlHandler());
  ClearCtrlBreak();
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  // The write end stays open here, so the empty pipe makes the reader wait instead of reporting
  // the end.
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 4096));
  // Should the signal go unseen, a line comes after a while, so that the
  // read ends anyway.
  HANDLE late_line =
      CreateThread(nullptr, 0, WriteLateLine, write_end, 0, nullptr);
  ASSERT_NE(late_line, nullptr);
  RedirectedKeyboard keyboard(read_end);
  ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
  EXPECT_EQ(KeyName(keyboard.ReadKey()), "{Break}");
  // The line that came later is still there to be read.
  WaitForSingleObject(late_line, INFINITE);
  CloseHandle(late_line);
  std::string keys;
  // Four letters and the Enter: the interrupted read must not have swallowed part of the line.
  for (int i = 0; i < 5; ++i) keys += KeyName(keyboard.ReadKey());
  EXPECT_EQ(keys, "late{Enter}");
  CloseHandle(write_end);
  EXPECT_EQ(KeyName(keyboard.ReadKey()), "{EOF}");
  CloseHandle(read_end);
}

}  // namespace
}  // namespace morvelin
